# End-to-end tests of the Windows program: the real program in a real window
# under Wine and Xvfb, driven with pointer clicks and key presses (xdotool),
# read back with fw_inspect, a small Windows console program of our own.
# In a build this machine's Wine cannot run (a 32-bit one where 32-bit
# programs are refused) the tests are skipped (exit 77).
add_executable(fw_inspect win32/fw_inspect.cpp)
target_compile_definitions(fw_inspect PRIVATE UNICODE _UNICODE _WIN32_WINNT=0x0601 _WIN32_IE=0x0800)
target_link_libraries(fw_inspect PRIVATE comctl32 user32 gdi32)

if(NOT TARGET Flickwright OR NOT TARGET scripted_transcoder)
  return()
endif()

# The toolkit on real windows; it needs a display, so the harness runs it.
add_executable(toolkit_win32_test win32/toolkit_win32_test.cpp)
target_link_libraries(toolkit_win32_test PRIVATE flickwright_toolkit_win32 GTest::gtest GTest::gtest_main)

find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  return()
endif()

# The program's resources, read from the PE file: runs for both bitnesses.
add_test(NAME win32_resources
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/win32/check_resources.py $<TARGET_FILE:Flickwright>)

set(_fw_e2e_dir ${CMAKE_BINARY_DIR}/e2e-win32)
set(_fw_e2e_args
  ${CMAKE_CURRENT_SOURCE_DIR}/win32/e2e_win32.py
  --exe $<TARGET_FILE:Flickwright>
  --inspect $<TARGET_FILE:fw_inspect>
  --toolkit-test $<TARGET_FILE:toolkit_win32_test>
  --scripted $<TARGET_FILE:scripted_transcoder>
  --logo ${PROJECT_SOURCE_DIR}/resources/logo.png
  --web-caption ${FLICKWRIGHT_WEB_CAPTION}
  --web-url ${FLICKWRIGHT_WEB_URL}
  --work ${_fw_e2e_dir}
  --artifacts ${CMAKE_BINARY_DIR}/artifacts)
if(TARGET flickwright_front)
  list(APPEND _fw_e2e_args --front $<TARGET_FILE:flickwright_front>)
endif()

# A Wine prefix of their own, made afresh once per run: the GUI tests need a
# Wine desktop started on their Xvfb display, not one left by console tests.
add_test(NAME e2e_win32_prefix COMMAND ${Python3_EXECUTABLE} ${_fw_e2e_args} --case prefix)
set_tests_properties(e2e_win32_prefix PROPERTIES FIXTURES_SETUP e2e_win32 TIMEOUT 300 SKIP_RETURN_CODE 77
                     RESOURCE_LOCK e2e_win32)

foreach(_case toolkit start dpi job_scripted job_front refusals failure)
  add_test(NAME e2e_win32_${_case} COMMAND ${Python3_EXECUTABLE} ${_fw_e2e_args} --case ${_case})
  set_tests_properties(e2e_win32_${_case} PROPERTIES FIXTURES_REQUIRED e2e_win32 TIMEOUT 300
                       SKIP_RETURN_CODE 77 RESOURCE_LOCK e2e_win32)
endforeach()

# Hostile and odd conditions (e2e_win32_hostile.py, the same harness).
set(_fw_e2e_hostile_args ${_fw_e2e_args})
list(REMOVE_AT _fw_e2e_hostile_args 0)
list(PREPEND _fw_e2e_hostile_args ${CMAKE_CURRENT_SOURCE_DIR}/win32/e2e_win32_hostile.py)
foreach(_case hostile_killed hostile_names)
  add_test(NAME e2e_win32_${_case} COMMAND ${Python3_EXECUTABLE} ${_fw_e2e_hostile_args} --case ${_case})
  set_tests_properties(e2e_win32_${_case} PROPERTIES FIXTURES_REQUIRED e2e_win32 TIMEOUT 300
                       SKIP_RETURN_CODE 77 RESOURCE_LOCK e2e_win32)
endforeach()

# A movie handed to the program from outside: on its command line (Explorer's
# "Open with") and dropped on its window.
list(SUBLIST _fw_e2e_args 1 -1 _fw_e2e_options)  # without the script
foreach(_case open_with drop)
  add_test(NAME e2e_win32_${_case}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/win32/e2e_win32_open.py
                   ${_fw_e2e_options} --case ${_case})
  set_tests_properties(e2e_win32_${_case} PROPERTIES FIXTURES_REQUIRED e2e_win32 TIMEOUT 300
                       SKIP_RETURN_CODE 77 RESOURCE_LOCK e2e_win32)
endforeach()
