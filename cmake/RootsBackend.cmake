# Which backend of the extended-arithmetic unit the program uses.
#
# ROOTS_HAVE_X87_EXTENDED: the target is x86 and its long double is the x87
# 80-bit format, so the hardware backend can be built (and, with it, the
# differential test of the two backends).
# ROOTS_SOFT_EXTENDED: use the software backend; ON by default wherever the
# hardware one cannot be built.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([=[
#include <limits>
#if !defined(__x86_64__) && !defined(__i386__)
#error "not an x86 target"
#endif
static_assert(std::numeric_limits<long double>::digits == 64, "long double is not the x87 format");
int main() { return 0; }
]=] ROOTS_HAVE_X87_EXTENDED)

if(ROOTS_HAVE_X87_EXTENDED)
  set(roots_soft_default OFF)
else()
  set(roots_soft_default ON)
endif()
option(ROOTS_SOFT_EXTENDED "Use the software backend of the extended-arithmetic unit" ${roots_soft_default})
if(NOT ROOTS_SOFT_EXTENDED AND NOT ROOTS_HAVE_X87_EXTENDED)
  message(FATAL_ERROR "This target has no x87 80-bit long double: configure with -DROOTS_SOFT_EXTENDED=ON")
endif()
if(ROOTS_SOFT_EXTENDED)
  message(STATUS "Extended arithmetic: software backend")
else()
  message(STATUS "Extended arithmetic: x87 backend")
endif()

option(ROOTS_LONG_TESTS "Add the long sweeps (differential test of the two backends with many more operands)" OFF)
