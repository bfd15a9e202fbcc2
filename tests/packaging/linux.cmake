# Tests of the Linux program as installed: the install layout in a fresh
# prefix, and the Debian package installed with apt-get and removed again
# (skipped where packages cannot be installed: not root, no apt-get). Both end
# with a conversion in the installed program's window, like the other
# end-to-end tests (fw_gtk_e2e_tests and what it uses come from ../e2e/gtk.cmake).
fw_gtk_e2e_tests(install_ ${CMAKE_CURRENT_SOURCE_DIR}/install_gtk.py layout package
                 ARGS --build-dir ${CMAKE_BINARY_DIR} --app-id ${FLICKWRIGHT_APP_ID} --version ${PROJECT_VERSION})
