# Cross build for aarch64 with Debian's cross compiler (g++-aarch64-linux-gnu) and the target's
# libraries from Debian's multiarch packages (e.g. libgtest-dev:<arch>,
# libmpfr-dev:<arch>; tools/install-deps installs them). Programs and
# tests run under qemu-user:
#   cmake -S . -B build/aarch64-linux-gnu -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(ROOTS_CROSS_TRIPLET aarch64-linux-gnu)
set(ROOTS_CROSS_PROCESSOR aarch64)
set(ROOTS_CROSS_QEMU qemu-aarch64)
# qemu's own algorithm for pointer authentication: its emulation of the
# architected one makes signed returns cost about five times the program's
# time, which is the emulator's, not the processor's.
set(ROOTS_CROSS_QEMU_OPTIONS -cpu max,pauth-impdef=on)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
