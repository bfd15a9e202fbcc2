# Tests of the Linux program as installed: the install layout in a fresh
# prefix, and the Debian package installed with apt-get and removed again
# (skipped where packages cannot be installed: not root, no apt-get). Both end
# with a conversion in the installed program's window, like the other
# end-to-end tests (FW_SYSTEM_PYTHON, FW_DBUS_RUN_SESSION, FW_E2E_ARTIFACTS
# and fw_x_helper come from gtk.cmake).
if(NOT TARGET flickwright OR NOT TARGET flickwright_install_files)
  return()
endif()
foreach(_fw_case layout package)
  add_test(NAME install_${_fw_case}
           COMMAND ${FW_DBUS_RUN_SESSION} -- ${FW_SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/gtk/install_gtk.py
                   ${_fw_case} --build-dir ${CMAKE_BINARY_DIR} --app-id ${FLICKWRIGHT_APP_ID}
                   --version ${PROJECT_VERSION} --x-helper $<TARGET_FILE:fw_x_helper> --artifacts ${FW_E2E_ARTIFACTS})
  set_tests_properties(install_${_fw_case} PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77 LABELS e2e)
endforeach()
