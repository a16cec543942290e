# Cross build for aarch64 with Debian's cross compiler (g++-aarch64-linux-gnu) and the target's
# libraries from Debian's multiarch packages (e.g. libgtest-dev:<arch>,
# libmpfr-dev:<arch>; tools/install-deps installs them). Programs and
# tests run under qemu-user:
#   cmake -S . -B build/aarch64-linux-gnu -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Programs of the build machine; libraries, headers and packages of the target.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The target's dynamic loader and C++ runtime come from the multiarch
# packages (libc6:<arch>, libstdc++6:<arch>), where qemu finds them without
# -L; with -L /usr/aarch64-linux-gnu multi-threaded programs hang under qemu 7.2.
find_program(ROOTS_QEMU qemu-aarch64)
if(ROOTS_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ROOTS_QEMU})
endif()
