# End-to-end tests of the Linux program: the real program in a real window on
# a private Xvfb, driven through the X server and read back through the
# accessibility tree. Each test starts its own X server and D-Bus session, so
# they may run in parallel. Screenshots land in ${CMAKE_BINARY_DIR}/artifacts.
# A test whose tools are missing (Xvfb, xdotool, python3-pyatspi) is skipped.

find_package(PkgConfig REQUIRED)
pkg_check_modules(FW_XLIBS REQUIRED IMPORTED_TARGET x11 xfixes xcursor)
add_executable(fw_x_helper ${CMAKE_CURRENT_SOURCE_DIR}/gtk/x_helper.c)
target_link_libraries(fw_x_helper PRIVATE PkgConfig::FW_XLIBS)

find_program(FW_DBUS_RUN_SESSION dbus-run-session)
if(NOT FW_DBUS_RUN_SESSION)
  set(FW_DBUS_RUN_SESSION dbus-run-session)
endif()

set(FW_E2E_ARTIFACTS ${CMAKE_BINARY_DIR}/artifacts)

# fw_gtk_e2e_tests(PREFIX SCRIPT CASES... [ARGS options...]): a test named
# PREFIX<case> for each case, running gtk/SCRIPT with that case under a D-Bus
# session of its own, with the module's options, the X helper and the
# artifacts folder.
function(fw_gtk_e2e_tests prefix script)
  cmake_parse_arguments(PARSE_ARGV 2 _fw "" "" "ARGS")
  # A script of another tier names its own path.
  if(IS_ABSOLUTE ${script})
    set(_fw_script ${script})
  else()
    set(_fw_script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/gtk/${script})
  endif()
  foreach(_fw_case IN LISTS _fw_UNPARSED_ARGUMENTS)
    add_test(NAME ${prefix}${_fw_case}
             COMMAND ${FW_DBUS_RUN_SESSION} -- ${FW_SYSTEM_PYTHON} ${_fw_script}
                     ${_fw_case} ${_fw_ARGS} --x-helper $<TARGET_FILE:fw_x_helper> --artifacts ${FW_E2E_ARTIFACTS})
    set_tests_properties(${prefix}${_fw_case} PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77 LABELS e2e)
  endforeach()
endfunction()

fw_gtk_e2e_tests(e2e_gtk_ e2e_gtk.py window convert phone_dvd phone_sync metadata busy failure refusals stop session
                 ARGS --program $<TARGET_FILE:flickwright>)

# Hostile and odd conditions: the program killed mid-job, unwritable,
# vanishing and full output folders, odd and longest names, a German locale.
fw_gtk_e2e_tests(e2e_gtk_hostile_ e2e_gtk_hostile.py killed unwritable vanishing names locale full_disk
                 ARGS --program $<TARGET_FILE:flickwright> --scripted $<TARGET_FILE:scripted_transcoder>)

# A movie handed to the program from outside: on its command line (a file
# manager's "Open With") and dropped on its window.
fw_gtk_e2e_tests(e2e_gtk_ e2e_gtk_open.py open_with drop ARGS --program $<TARGET_FILE:flickwright>)

# What the desktop is told while a job runs, over real private buses with a
# stand-in logind; the window under a light and a dark theme.
fw_gtk_e2e_tests(e2e_gtk_desktop_ e2e_gtk_desktop.py job killed no_logind themes theme_change
                 ARGS --program $<TARGET_FILE:flickwright>)

# The window on a screen of twice the pixels, its logo drawn for it.
fw_gtk_e2e_tests(e2e_gtk_ e2e_gtk_scale.py scale
                 ARGS --program $<TARGET_FILE:flickwright> --resources ${PROJECT_SOURCE_DIR}/resources)

# The start command as a new user meets it on a machine without a display:
# it builds the program (here: finds it built) and runs its demonstration on
# a virtual display, a clip converted through the real window.
add_test(NAME start_demo
         COMMAND env -u DISPLAY -u WAYLAND_DISPLAY FLICKWRIGHT_BUILD_DIR=${CMAKE_BINARY_DIR}
                 ${PROJECT_SOURCE_DIR}/scripts/start.sh --no-install)
set_tests_properties(start_demo PROPERTIES TIMEOUT 600 LABELS e2e)

