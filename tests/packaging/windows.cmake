# The Windows downloads as shipped: the zip, the installer and the FFmpeg
# source download made from this build with the Windows FFmpeg of its
# bitness (built from Debian's recorded source packages, once per machine),
# read back, and, where a Wine of the build's bitness runs, unpacked or
# installed and used in a real window with that FFmpeg.
find_package(Python3 COMPONENTS Interpreter REQUIRED)

add_test(NAME win32_ffmpeg_build_refuses COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/build_ffmpeg_test.sh)
set_tests_properties(win32_ffmpeg_build_refuses PROPERTIES TIMEOUT 120)

# Both FFmpeg builds the downloads carry, this build's bitness first: on a
# fresh machine their first builds (3 to 8 minutes each on two idle cores,
# longer under load), afterwards copies from the cache outside the clone.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_fw_ffmpeg_arch x86_64)
  set(_fw_ffmpeg_other i686)
else()
  set(_fw_ffmpeg_arch i686)
  set(_fw_ffmpeg_other x86_64)
endif()
set(_fw_build_ffmpeg ${PROJECT_SOURCE_DIR}/packaging/windows/build-ffmpeg.sh)
add_test(NAME win32_ffmpeg
         COMMAND sh -c "\"$1\" ${_fw_ffmpeg_arch} \"$2/ffmpeg-${_fw_ffmpeg_arch}\" && \"$1\" ${_fw_ffmpeg_other} \"$2/ffmpeg-${_fw_ffmpeg_other}\""
                 build-ffmpeg ${_fw_build_ffmpeg} ${CMAKE_BINARY_DIR})
set_tests_properties(win32_ffmpeg PROPERTIES FIXTURES_SETUP win32_ffmpeg TIMEOUT 4800)

# The FFmpeg of this build's bitness decodes what Debian's decodes of
# QuickTime movies: its decoder list under Wine against Debian's, but for the
# gaps the test names with their reasons.
add_test(NAME win32_ffmpeg_decoders
         COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/packaging/windows_ffmpeg_decoders_test.py
                 --ffmpeg ${CMAKE_BINARY_DIR}/ffmpeg-${_fw_ffmpeg_arch}/ffmpeg.exe
                 --runner ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(win32_ffmpeg_decoders PROPERTIES FIXTURES_REQUIRED "win32_ffmpeg;wine" ENVIRONMENT "${FW_TEST_ENV}"
                     SKIP_RETURN_CODE 77 TIMEOUT 300)

add_test(NAME win32_packages
         COMMAND ${PROJECT_SOURCE_DIR}/packaging/windows/make-packages.sh ${CMAKE_BINARY_DIR})
set_tests_properties(win32_packages PROPERTIES FIXTURES_SETUP win32_packages FIXTURES_REQUIRED win32_ffmpeg
                     TIMEOUT 900)

# The downloads and the Debian package built twice from this commit, in two
# folders, by two users, under two umasks, locales and time zones, are the
# same bytes: the shipped 32-bit build, with the FFmpeg of the cache. The
# longest test of all, so started first (a build folder that has run its
# tests before orders them by their times instead).
if(_fw_ffmpeg_arch STREQUAL i686)
  add_test(NAME reproducible_downloads COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/reproducible_test.sh)
  set_tests_properties(reproducible_downloads PROPERTIES FIXTURES_REQUIRED win32_ffmpeg TIMEOUT 3600 COST 1000)
endif()

set(_fw_package_args
  --build ${CMAKE_BINARY_DIR}
  --formats ${PROJECT_SOURCE_DIR}/tests/media/front_formats.h
  --format-table ${PROJECT_SOURCE_DIR}/job/formats.h)

add_test(NAME win32_package_contents
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e_win32_package.py contents
                 ${FW_E2E_WIN32_OPTIONS} --work ${CMAKE_BINARY_DIR}/e2e-win32 ${_fw_package_args})
set_tests_properties(win32_package_contents PROPERTIES FIXTURES_REQUIRED win32_packages TIMEOUT 120)

# In the Wine prefix of the end-to-end tests (e2e_win32_prefix), with their
# drivers (tests/e2e/win32/).
fw_win32_e2e_tests(${CMAKE_CURRENT_SOURCE_DIR}/e2e_win32_package.py package_zip package_phone_dvd package_phone_sync package_sound_only
                   package_ffmpeg_choice package_installer ARGS ${_fw_package_args}
                   NEEDS win32_packages TIMEOUT 300)

# The installer's look on a scaled display (its own copy of the Wine prefix).
fw_win32_e2e_tests(e2e_win32_dpi.py installer_look ARGS ${FW_E2E_WIN32_ARGS} --build ${CMAKE_BINARY_DIR}
                   NEEDS win32_packages TIMEOUT 300)
