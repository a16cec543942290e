# The MPFR oracle as a library, for the oracle tests and the fuzzers. Either
# directory may be configured without the other, so both include this file.
include_guard(GLOBAL)

find_package(PkgConfig REQUIRED)
pkg_check_modules(MPFR IMPORTED_TARGET mpfr)
if(NOT MPFR_FOUND)
  message(FATAL_ERROR "GNU MPFR not found (Debian: libmpfr-dev; tools/install-deps installs it)")
endif()

add_library(roots_mpfr_oracle STATIC ${CMAKE_CURRENT_LIST_DIR}/mpfr_oracle.cpp)
target_include_directories(roots_mpfr_oracle PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(roots_mpfr_oracle PUBLIC PkgConfig::MPFR)
