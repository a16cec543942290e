# Hardening of everything built, the shipped programs and the tests alike, so
# that the tests check the code as it is shipped: position-independent
# executables, stack protector, fortified libc calls, control-flow protection
# where the compiler has it, full RELRO and immediate binding.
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
    add_compile_options(-fcf-protection)
    # The linker marks a program as protected only if every object is; the C
    # library's start-up objects (crt1.o, crti.o, crtn.o) of some systems,
    # Debian 12's among them, are not marked, although they only make
    # ordinary calls and returns. Mark the programs explicitly.
    check_linker_flag(CXX "LINKER:-z,ibt,-z,shstk" ROOTS_HAVE_CET_MARKING)
    if(ROOTS_HAVE_CET_MARKING)
      add_link_options("LINKER:-z,ibt,-z,shstk")
    endif()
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
