# Hardening of everything built, the shipped programs and the tests alike, so
# that the tests check the code as it is shipped: position-independent
# executables, stack protector, fortified libc calls, control-flow protection
# where the compiler has it (x86, 64-bit ARM), full RELRO and immediate binding; on 32-bit
# targets 64-bit file offsets and time.
#
# Flags the user gives (CMAKE_CXX_FLAGS, CMAKE_CXX_FLAGS_<CONFIG>, e.g. from
# dpkg-buildflags) come first and win: a family of flags already named there is
# not added again.
option(ROOTS_HARDENING "Build hardened executables" ON)
# These are protections of ELF programs on Linux; WebAssembly has its own.
if(NOT ROOTS_HARDENING OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

string(TOUPPER "${CMAKE_BUILD_TYPE}" roots_config)
set(roots_user_flags " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${roots_config}} ")

if(NOT roots_user_flags MATCHES " -f(no-)?stack-protector")
  check_cxx_compiler_flag(-fstack-protector-strong ROOTS_HAVE_STACK_PROTECTOR)
  if(ROOTS_HAVE_STACK_PROTECTOR)
    add_compile_options(-fstack-protector-strong)
  endif()
endif()
if(NOT roots_user_flags MATCHES " -f(no-)?stack-clash-protection")
  check_cxx_compiler_flag(-fstack-clash-protection ROOTS_HAVE_STACK_CLASH_PROTECTION)
  if(ROOTS_HAVE_STACK_CLASH_PROTECTION)
    add_compile_options(-fstack-clash-protection)
  endif()
endif()
if(NOT roots_user_flags MATCHES " -f(no-)?cf-protection")
  # x86 only: other targets' compilers reject it.
  check_cxx_compiler_flag(-fcf-protection ROOTS_HAVE_CF_PROTECTION)
  if(ROOTS_HAVE_CF_PROTECTION)
    # Our code gets the landing pads and shadow-stack-safe returns; the
    # program is marked as protected only if every object is, and the C
    # library's start-up objects of Debian 12 are not (_init has no
    # endbr64). Forcing the marks (-z ibt, -z shstk) would claim what is not
    # true, so the linker decides, as for Debian's own programs.
    add_compile_options(-fcf-protection)
  endif()
endif()
# 64-bit ARM: return addresses signed and indirect branch targets marked
# (pointer authentication and BTI), as Debian's newer dpkg-buildflags do. On
# cores without them the added instructions are no-ops; the program is marked
# for BTI only if every object is, as with x86's marks above.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$" AND NOT roots_user_flags MATCHES " -mbranch-protection")
  check_cxx_compiler_flag(-mbranch-protection=standard ROOTS_HAVE_BRANCH_PROTECTION)
  if(ROOTS_HAVE_BRANCH_PROTECTION)
    add_compile_options(-mbranch-protection=standard)
  endif()
endif()
# glibc fortifies only optimised code and warns otherwise, which -Werror makes
# an error; the sanitizers replace the same functions with checked ones.
if(NOT roots_user_flags MATCHES "_FORTIFY_SOURCE" AND NOT ROOTS_SANITIZE AND NOT ROOTS_FUZZ
   AND roots_user_flags MATCHES " -O([1-3sgz]|fast)? ")
  add_compile_definitions(_FORTIFY_SOURCE=2)
endif()

check_linker_flag(CXX "LINKER:-z,relro,-z,now" ROOTS_HAVE_RELRO_NOW)
if(ROOTS_HAVE_RELRO_NOW)
  add_link_options("LINKER:-z,relro,-z,now")
endif()

# 32-bit Linux targets: 64-bit file offsets, so that a file of 2 GiB or more
# can be opened and has a size (the batch's progress shows a percentage), and
# a 64-bit time_t where the C library offers it (glibc 2.34 on), as 64-bit
# targets have. emscripten's off_t is 64-bit already.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_definitions(_FILE_OFFSET_BITS=64)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_DEFINITIONS -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64)
  check_cxx_source_compiles([=[
    #include <ctime>
    static_assert(sizeof(std::time_t) == 8);
    int main() {}]=] ROOTS_HAVE_TIME_BITS_64)
  unset(CMAKE_REQUIRED_DEFINITIONS)
  if(ROOTS_HAVE_TIME_BITS_64)
    add_compile_definitions(_TIME_BITS=64)
  endif()
endif()
