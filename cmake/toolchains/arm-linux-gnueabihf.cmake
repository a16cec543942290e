# Cross build for armv7l with Debian's cross compiler (g++-arm-linux-gnueabihf) and the target's
# libraries from Debian's multiarch packages (e.g. libgtest-dev:<arch>,
# libmpfr-dev:<arch>; tools/install-deps installs them). Programs and
# tests run under qemu-user:
#   cmake -S . -B build/arm-linux-gnueabihf -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
set(ROOTS_CROSS_TRIPLET arm-linux-gnueabihf)
set(ROOTS_CROSS_PROCESSOR armv7l)
set(ROOTS_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
