# Qt Test executables, and the Xvfb that the GUI ones run on.
#
# The GUI tests share one Xvfb, started by the fixture test xvfb_start and
# ended by xvfb_stop; they take turns on it (one window has the focus at a
# time), while the other tests run in parallel.
find_package(Qt6 REQUIRED COMPONENTS Test Widgets)

set(ROOTS_XVFB_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/xvfb)
set(ROOTS_XVFB_STATE ${PROJECT_BINARY_DIR}/xvfb)

get_property(xvfb_fixture_added GLOBAL PROPERTY ROOTS_XVFB_FIXTURE)
if(NOT xvfb_fixture_added)
  set_property(GLOBAL PROPERTY ROOTS_XVFB_FIXTURE ON)
  add_test(NAME xvfb_start COMMAND ${ROOTS_XVFB_SCRIPTS}/start-xvfb ${ROOTS_XVFB_STATE})
  set_tests_properties(xvfb_start PROPERTIES FIXTURES_SETUP xvfb LABELS gui)
  add_test(NAME xvfb_stop COMMAND ${ROOTS_XVFB_SCRIPTS}/stop-xvfb ${ROOTS_XVFB_STATE})
  set_tests_properties(xvfb_stop PROPERTIES FIXTURES_CLEANUP xvfb LABELS gui)
endif()

# roots_add_gui_command(NAME name COMMAND command...): a test that needs the display.
function(roots_add_gui_command)
  cmake_parse_arguments(ARG "" "NAME" "COMMAND" ${ARGN})
  add_test(NAME ${ARG_NAME} COMMAND ${ROOTS_XVFB_SCRIPTS}/with-xvfb ${ROOTS_XVFB_STATE} ${ARG_COMMAND})
  set_tests_properties(${ARG_NAME} PROPERTIES
    FIXTURES_REQUIRED xvfb RESOURCE_LOCK x_display LABELS gui TIMEOUT 120)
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
    roots_add_gui_command(NAME ${ARG_NAME} COMMAND $<TARGET_FILE:${ARG_NAME}>)
  else()
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
    set_tests_properties(${ARG_NAME} PROPERTIES LABELS ui ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
endfunction()
