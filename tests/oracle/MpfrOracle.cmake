# The MPFR oracle as a library, for the oracle tests and the fuzzers. Either
# directory may be configured without the other, so both include this file.
# Sets ROOTS_HAVE_MPFR (for every directory: the file runs once per
# configuration); without MPFR there is no roots_mpfr_oracle.
include_guard(GLOBAL)

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(MPFR IMPORTED_TARGET GLOBAL mpfr)
endif()
if(NOT MPFR_FOUND)
  set(ROOTS_HAVE_MPFR OFF CACHE INTERNAL "GNU MPFR found")
  return()
endif()
set(ROOTS_HAVE_MPFR ON CACHE INTERNAL "GNU MPFR found")

add_library(roots_mpfr_oracle STATIC ${CMAKE_CURRENT_LIST_DIR}/mpfr_oracle.cpp)
target_include_directories(roots_mpfr_oracle PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(roots_mpfr_oracle PUBLIC PkgConfig::MPFR)
# The functions of intmax_t (mpfr_set_uj, ...), which carry 64 bits on every
# target, for everything that uses MPFR.
set_property(TARGET PkgConfig::MPFR APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS MPFR_USE_INTMAX_T=1)
