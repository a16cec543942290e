# What every cross build with Debian's cross compilers shares. A toolchain
# file for one target sets ROOTS_CROSS_TRIPLET, ROOTS_CROSS_PROCESSOR and
# ROOTS_CROSS_QEMU (and ROOTS_CROSS_QEMU_OPTIONS, if any), then includes this file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${ROOTS_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${ROOTS_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ROOTS_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${ROOTS_CROSS_TRIPLET})

# Programs of the build machine; libraries, headers and packages of the target.
set(CMAKE_FIND_ROOT_PATH /usr/${ROOTS_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${ROOTS_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The target's dynamic loader, C++ runtime and Qt come from the multiarch
# packages (libc6:<arch>, libstdc++6:<arch>, qt6-base-dev:<arch>), where qemu
# finds them without -L; with -L /usr/${ROOTS_CROSS_TRIPLET} multi-threaded
# programs hang under qemu 7.2, in a way that only SIGKILL ends. So every run
# is under timeout -k: ended after ROOTS_EMULATOR_TIMEOUT seconds, killed 10 s
# later if it is still there.
find_program(ROOTS_QEMU ${ROOTS_CROSS_QEMU})
find_program(ROOTS_TIMEOUT timeout REQUIRED)
set(ROOTS_EMULATOR_TIMEOUT 1500)
if(ROOTS_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ROOTS_TIMEOUT} -k 10 ${ROOTS_EMULATOR_TIMEOUT} ${ROOTS_QEMU} ${ROOTS_CROSS_QEMU_OPTIONS})
endif()
