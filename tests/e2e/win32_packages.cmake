# The Windows downloads as shipped: the zip and the installer made from this
# build with the Windows FFmpeg of its bitness (fetched from the npm registry
# and checked), read back, and, where a Wine of the build's bitness runs,
# unpacked or installed and used in a real window with the real FFmpeg.
if(NOT TARGET Flickwright OR NOT TARGET flickwright_front OR NOT TARGET fw_inspect)
  return()
endif()
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  return()
endif()

add_test(NAME win32_ffmpeg_fetch_refuses COMMAND ${PROJECT_SOURCE_DIR}/tests/packaging/fetch_ffmpeg_test.sh)

add_test(NAME win32_packages
         COMMAND ${PROJECT_SOURCE_DIR}/packaging/windows/make-packages.sh ${CMAKE_BINARY_DIR})
set_tests_properties(win32_packages PROPERTIES FIXTURES_SETUP win32_packages TIMEOUT 900)

set(_fw_package_args
  --build ${CMAKE_BINARY_DIR}
  --formats ${PROJECT_SOURCE_DIR}/tests/tool/front_formats.h
  --format-table ${PROJECT_SOURCE_DIR}/job/formats.h)

add_test(NAME win32_package_contents
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/win32/e2e_win32_package.py contents
                 ${FW_E2E_WIN32_OPTIONS} ${_fw_package_args})
set_tests_properties(win32_package_contents PROPERTIES FIXTURES_REQUIRED win32_packages TIMEOUT 120)

# In the Wine prefix of the other end-to-end tests (e2e_win32_prefix).
fw_win32_e2e_tests(e2e_win32_package.py package_zip package_phone_dvd package_installer ARGS ${_fw_package_args}
                   NEEDS win32_packages TIMEOUT 900)
