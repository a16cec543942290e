# Qt Test executables, and the Xvfb that the GUI ones run on.
#
# The GUI tests share one Xvfb, started by the fixture test xvfb_start and
# ended by xvfb_stop; they take turns on it (one window has the focus at a
# time), while the other tests run in parallel.
find_package(Qt6 REQUIRED COMPONENTS Test Widgets)

set(ROOTS_XVFB_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/xvfb)
set(ROOTS_XVFB_STATE ${PROJECT_BINARY_DIR}/xvfb)

# In a cross build every program of the target runs under the emulator.
# CMake puts it only in front of a test command that names a target, so
# ROOTS_TARGET_RUN goes before each $<TARGET_FILE:...> that a test hands to a
# script; the scripts that run the window program by its path get
# roots_target_program's stand-in. Emulated, the GUI tests take longer.
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(ROOTS_TARGET_RUN ${CMAKE_CROSSCOMPILING_EMULATOR})
  set(ROOTS_GUI_TEST_TIMEOUT 600)
  # For a program whose process id a test uses: exec-emulated SECONDS QEMU PROGRAM...
  set(ROOTS_EXEC_EMULATED ${CMAKE_CURRENT_LIST_DIR}/exec-emulated)
  set(ROOTS_TARGET_EXEC ${ROOTS_EXEC_EMULATED} ${ROOTS_EMULATOR_TIMEOUT} ${ROOTS_QEMU} ${ROOTS_CROSS_QEMU_OPTIONS})
else()
  set(ROOTS_TARGET_RUN)
  set(ROOTS_GUI_TEST_TIMEOUT 120)
  set(ROOTS_TARGET_EXEC)
endif()

# roots_target_program(<variable> <target>): the path a script runs <target>
# by: its file, or in a cross build a script of the same name in
# emulated/ that runs it under the emulator (tests/ui/emulated-program.in).
function(roots_target_program variable target)
  if(NOT ROOTS_TARGET_RUN)
    set(${variable} $<TARGET_FILE:${target}> PARENT_SCOPE)
    return()
  endif()
  set(NAME ${target})
  set(PROGRAM $<TARGET_FILE:${target}>)
  set(TIMEOUT ${ROOTS_EMULATOR_TIMEOUT})
  list(JOIN ROOTS_CROSS_QEMU_OPTIONS " " QEMU_OPTIONS)
  set(QEMU ${ROOTS_QEMU})
  set(EXEC_EMULATED ${ROOTS_EXEC_EMULATED})
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/emulated-program.in
    ${PROJECT_BINARY_DIR}/emulated/${target}.in @ONLY)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/emulated/$<TARGET_FILE_NAME:${target}>
    INPUT ${PROJECT_BINARY_DIR}/emulated/${target}.in
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(${variable} ${PROJECT_BINARY_DIR}/emulated/$<TARGET_FILE_NAME:${target}> PARENT_SCOPE)
endfunction()

get_property(xvfb_fixture_added GLOBAL PROPERTY ROOTS_XVFB_FIXTURE)
if(NOT xvfb_fixture_added)
  set_property(GLOBAL PROPERTY ROOTS_XVFB_FIXTURE ON)
  add_test(NAME xvfb_start COMMAND ${ROOTS_XVFB_SCRIPTS}/start-xvfb ${ROOTS_XVFB_STATE})
  set_tests_properties(xvfb_start PROPERTIES FIXTURES_SETUP xvfb LABELS gui)
  add_test(NAME xvfb_stop COMMAND ${ROOTS_XVFB_SCRIPTS}/stop-xvfb ${ROOTS_XVFB_STATE})
  set_tests_properties(xvfb_stop PROPERTIES FIXTURES_CLEANUP xvfb LABELS gui)
endif()

# The leak check: in a debug build every Qt test runs with LeakSanitizer's
# runtime preloaded. It only replaces malloc and free, so nothing is rebuilt
# and the arithmetic stays the processor's own (valgrind would not do: it
# computes x87 operations in double precision and keeps no x87 status flags).
# A test that leaks fails with LeakSanitizer's report; leak-suppressions.txt
# names the one-time allocations of the system libraries that Qt never frees.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=liblsan.so
  OUTPUT_VARIABLE ROOTS_LSAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(CMAKE_BUILD_TYPE STREQUAL "Debug" AND NOT ROOTS_SANITIZE AND IS_ABSOLUTE "${ROOTS_LSAN_RUNTIME}"
   AND EXISTS "${ROOTS_LSAN_RUNTIME}")
  set(ROOTS_QT_TEST_LEAK_CHECK_DEFAULT ON)
else()
  set(ROOTS_QT_TEST_LEAK_CHECK_DEFAULT OFF)
endif()
option(ROOTS_QT_TEST_LEAK_CHECK "Run the Qt tests under LeakSanitizer (preloaded)" ${ROOTS_QT_TEST_LEAK_CHECK_DEFAULT})
set(ROOTS_LEAK_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/leak-suppressions.txt)
set(ROOTS_QT_TEST_LAUNCHER)
if(ROOTS_QT_TEST_LEAK_CHECK)
  set(ROOTS_QT_TEST_LAUNCHER env LD_PRELOAD=${ROOTS_LSAN_RUNTIME}
    LSAN_OPTIONS=suppressions=${ROOTS_LEAK_SUPPRESSIONS}:print_suppressions=0)
endif()
# With the sanitizers built in, every GUI test and every run of the program
# it makes checks for leaks at exit, with the same suppressions.
set(ROOTS_SANITIZER_LAUNCHER)
if(ROOTS_SANITIZE)
  set(ROOTS_SANITIZER_LAUNCHER env LSAN_OPTIONS=suppressions=${ROOTS_LEAK_SUPPRESSIONS}:print_suppressions=0)
  set(ROOTS_QT_TEST_LAUNCHER ${ROOTS_SANITIZER_LAUNCHER})
endif()

# roots_add_gui_command(NAME name COMMAND command...): a test that needs the display.
function(roots_add_gui_command)
  cmake_parse_arguments(ARG "" "NAME" "COMMAND" ${ARGN})
  add_test(NAME ${ARG_NAME} COMMAND ${ROOTS_SANITIZER_LAUNCHER} ${ROOTS_XVFB_SCRIPTS}/with-xvfb ${ROOTS_XVFB_STATE} ${ARG_COMMAND})
  set_tests_properties(${ARG_NAME} PROPERTIES
    FIXTURES_REQUIRED xvfb RESOURCE_LOCK x_display LABELS gui TIMEOUT ${ROOTS_GUI_TEST_TIMEOUT})
endfunction()

# roots_add_own_display_test(NAME name [WAYLAND] [SCREEN_READER] COMMAND command...):
# a test that starts its own display server (and window manager or compositor),
# so it runs beside the others. WAYLAND: the program is a Wayland client. Qt's
# Wayland plugin keeps its protocol objects and clipboard sources to the end
# and is unloaded before the sanitizer's leak check, whose reports then have no
# module to name in a suppression. SCREEN_READER: with a screen reader asking
# over D-Bus up to the moment the program ends, a block allocated inside
# libQt6Gui (about 100 bytes, in frames without symbols, so no suppression can
# name it) is now and then left at exit; seen in this test alone. In both the
# leak check is off
# (every other check stays on), and the same program is checked for leaks by
# the other tests.
function(roots_add_own_display_test)
  cmake_parse_arguments(ARG "WAYLAND;SCREEN_READER" "NAME" "COMMAND" ${ARGN})
  set(launcher ${ROOTS_SANITIZER_LAUNCHER})
  if(ROOTS_SANITIZE AND (ARG_WAYLAND OR ARG_SCREEN_READER))
    set(launcher env ASAN_OPTIONS=detect_leaks=0)
  endif()
  add_test(NAME ${ARG_NAME} COMMAND ${launcher} ${ARG_COMMAND})
  set_tests_properties(${ARG_NAME} PROPERTIES LABELS gui TIMEOUT ${ROOTS_GUI_TEST_TIMEOUT})
endfunction()

# roots_add_qt_test(NAME name SOURCES file... [LIBS target...] [OUTPUT_NAME file] [GUI])
# A Qt Test executable; with GUI it runs on the shared Xvfb.
function(roots_add_qt_test)
  cmake_parse_arguments(ARG "GUI" "NAME;OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC ON)
  if(ARG_OUTPUT_NAME)
    set_target_properties(${ARG_NAME} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  target_link_libraries(${ARG_NAME} PRIVATE Qt6::Test ${ARG_LIBS})
  if(ARG_GUI)
    roots_add_gui_command(NAME ${ARG_NAME} COMMAND ${ROOTS_QT_TEST_LAUNCHER} ${ROOTS_TARGET_RUN} $<TARGET_FILE:${ARG_NAME}>)
  else()
    add_test(NAME ${ARG_NAME} COMMAND ${ROOTS_QT_TEST_LAUNCHER} ${ROOTS_TARGET_RUN} $<TARGET_FILE:${ARG_NAME}>)
    set_tests_properties(${ARG_NAME} PROPERTIES LABELS ui ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
  if(ROOTS_QT_TEST_LEAK_CHECK)
    set_property(TEST ${ARG_NAME} APPEND PROPERTY LABELS leaks)
  endif()
endfunction()
