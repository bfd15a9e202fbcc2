# The Windows downloads as shipped: the zip and the installer made from this
# build with the Windows FFmpeg of its bitness (fetched from the npm registry
# and checked), read back, and, where this machine's Wine runs the build,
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
  ${CMAKE_CURRENT_SOURCE_DIR}/win32/e2e_win32_package.py
  --build ${CMAKE_BINARY_DIR}
  --exe $<TARGET_FILE:Flickwright>
  --inspect $<TARGET_FILE:fw_inspect>
  --formats ${PROJECT_SOURCE_DIR}/tests/tool/front_formats.h
  --naming ${PROJECT_SOURCE_DIR}/job/output_naming.cpp
  --work ${CMAKE_BINARY_DIR}/e2e-win32
  --artifacts ${CMAKE_BINARY_DIR}/artifacts)

add_test(NAME win32_package_contents COMMAND ${Python3_EXECUTABLE} ${_fw_package_args} --case contents)
set_tests_properties(win32_package_contents PROPERTIES FIXTURES_REQUIRED win32_packages TIMEOUT 120)

# In the Wine prefix of the other end-to-end tests (e2e_win32_prefix).
foreach(_case zip installer)
  add_test(NAME e2e_win32_package_${_case} COMMAND ${Python3_EXECUTABLE} ${_fw_package_args} --case ${_case})
  set_tests_properties(e2e_win32_package_${_case} PROPERTIES FIXTURES_REQUIRED "win32_packages;e2e_win32"
                       TIMEOUT 900 SKIP_RETURN_CODE 77 RESOURCE_LOCK e2e_win32)
endforeach()
