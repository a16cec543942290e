# Cross build for armv7l with Debian's cross compiler (g++-arm-linux-gnueabihf) and the target's
# libraries from Debian's multiarch packages (e.g. libgtest-dev:<arch>,
# libmpfr-dev:<arch>; tools/install-deps installs them). Programs and
# tests run under qemu-user:
#   cmake -S . -B build/arm-linux-gnueabihf -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

# Programs of the build machine; libraries, headers and packages of the target.
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The target's dynamic loader and C++ runtime come from the multiarch
# packages (libc6:<arch>, libstdc++6:<arch>), where qemu finds them without
# -L; with -L /usr/arm-linux-gnueabihf multi-threaded programs hang under qemu 7.2.
find_program(ROOTS_QEMU qemu-arm)
if(ROOTS_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ROOTS_QEMU})
endif()
