# End-to-end tests of the Windows program: the real program in a real window
# under Wine and Xvfb, driven with pointer clicks and key presses (xdotool),
# read back with fw_inspect, a small Windows console program of our own.
# They need a Wine of the build's bitness that runs (a 32-bit Wine needs a
# kernel that runs 32-bit programs); without one they are skipped (exit 77).
add_executable(fw_inspect win32/fw_inspect.cpp)
target_compile_definitions(fw_inspect PRIVATE UNICODE _UNICODE _WIN32_WINNT=0x0601 _WIN32_IE=0x0800)
target_link_libraries(fw_inspect PRIVATE flickwright_base comctl32 user32 gdi32)

find_package(Python3 COMPONENTS Interpreter REQUIRED)

# The program's resources, read from the PE file: runs for both bitnesses.
add_test(NAME win32_resources
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/win32/check_resources.py $<TARGET_FILE:Flickwright>)

# The options every Windows end-to-end module takes (winedrive.py), but
# --work, the folder of the case's place.
set(FW_E2E_WIN32_OPTIONS
  --exe $<TARGET_FILE:Flickwright>
  --inspect $<TARGET_FILE:fw_inspect>
  --artifacts ${CMAKE_BINARY_DIR}/artifacts)

# fw_win32_e2e_tests(SCRIPT CASES... [ARGS options...] [NEEDS fixtures...]
#                    [TIMEOUT seconds]): a test e2e_win32_<case> for each case,
# running win32/SCRIPT with that case. The cases take turns between two
# places, each a work folder with a Wine prefix of its own and a lock: two
# windows are under test at once (a window under test spends most of its
# time waiting), never two in one prefix, where a case ends every program of
# its prefix when it is done. The case "prefix" makes both prefixes
# (e2e_win32_prefix and e2e_win32_prefix_b); the others need theirs.
function(fw_win32_e2e_tests script)
  cmake_parse_arguments(PARSE_ARGV 1 _fw "" "TIMEOUT" "ARGS;NEEDS")
  # A script of another tier names its own path.
  if(IS_ABSOLUTE ${script})
    set(_fw_script ${script})
  else()
    set(_fw_script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/win32/${script})
  endif()
  foreach(_fw_case IN LISTS _fw_UNPARSED_ARGUMENTS)
    if(_fw_case STREQUAL "prefix")
      fw_win32_e2e_test(e2e_win32_prefix 0 prefix ${ARGN})
      fw_win32_e2e_test(e2e_win32_prefix_b 1 prefix ${ARGN})
      set_tests_properties(e2e_win32_prefix PROPERTIES FIXTURES_SETUP e2e_win32)
      set_tests_properties(e2e_win32_prefix_b PROPERTIES FIXTURES_SETUP e2e_win32_b)
    else()
      # The next place in turn.
      get_property(_fw_place GLOBAL PROPERTY FW_E2E_WIN32_NEXT_PLACE)
      if(NOT _fw_place)
        set(_fw_place 0)
      endif()
      math(EXPR _fw_next "1 - ${_fw_place}")
      set_property(GLOBAL PROPERTY FW_E2E_WIN32_NEXT_PLACE ${_fw_next})
      fw_win32_e2e_test(e2e_win32_${_fw_case} ${_fw_place} ${_fw_case} ${ARGN})
      set(_fw_fixtures ${_fw_NEEDS} ${_fw_fixture})
      set_tests_properties(e2e_win32_${_fw_case} PROPERTIES FIXTURES_REQUIRED "${_fw_fixtures}")
    endif()
  endforeach()
endfunction()

# One case at place 0 or 1; sets _fw_fixture in the caller to the fixture
# that makes its place's prefix.
function(fw_win32_e2e_test name place case)
  cmake_parse_arguments(PARSE_ARGV 3 _fw "" "TIMEOUT" "ARGS;NEEDS")
  if(NOT _fw_TIMEOUT)
    set(_fw_TIMEOUT 180)
  endif()
  set(_fw_suffix "")
  if(place EQUAL 1)
    set(_fw_suffix _b)
  endif()
  add_test(NAME ${name}
           COMMAND ${Python3_EXECUTABLE} ${_fw_script} ${case}
                   ${FW_E2E_WIN32_OPTIONS} --work ${CMAKE_BINARY_DIR}/e2e-win32${_fw_suffix} ${_fw_ARGS})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${_fw_TIMEOUT} SKIP_RETURN_CODE 77
                       RESOURCE_LOCK e2e_win32${_fw_suffix})
  set(_fw_fixture e2e_win32${_fw_suffix} PARENT_SCOPE)
endfunction()

set(FW_E2E_WIN32_ARGS
  --toolkit-test $<TARGET_FILE:toolkit_win32_test>
  --scripted $<TARGET_FILE:scripted_transcoder>
  --logo ${PROJECT_SOURCE_DIR}/resources/logo.png
  --web-caption ${FLICKWRIGHT_WEB_CAPTION}
  --web-url ${FLICKWRIGHT_WEB_URL}
  --front $<TARGET_FILE:flickwright_front>)

# A Wine prefix of their own, made afresh once per run: the GUI tests need a
# Wine desktop started on their Xvfb display, not one left by console tests.
fw_win32_e2e_tests(e2e_win32.py prefix ARGS ${FW_E2E_WIN32_ARGS})

fw_win32_e2e_tests(e2e_win32.py toolkit start job_scripted job_front refusals failure ARGS ${FW_E2E_WIN32_ARGS})

# A whole job through the front with the FFmpeg the Windows downloads carry
# (the win32_ffmpeg fixture builds it, or copies it from the cache).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_fw_e2e_ffmpeg ${CMAKE_BINARY_DIR}/ffmpeg-x86_64/ffmpeg.exe)
else()
  set(_fw_e2e_ffmpeg ${CMAKE_BINARY_DIR}/ffmpeg-i686/ffmpeg.exe)
endif()
fw_win32_e2e_tests(e2e_win32.py job_metadata ARGS ${FW_E2E_WIN32_ARGS} --ffmpeg ${_fw_e2e_ffmpeg} NEEDS win32_ffmpeg
                   TIMEOUT 300)

# The window at other display scales, and moved to a monitor of another.
fw_win32_e2e_tests(e2e_win32_dpi.py dpi dpi_change ARGS ${FW_E2E_WIN32_ARGS} TIMEOUT 300)

# Hostile and odd conditions.
fw_win32_e2e_tests(e2e_win32_hostile.py hostile_killed hostile_names ARGS ${FW_E2E_WIN32_ARGS})

# A movie handed to the program from outside: on its command line (Explorer's
# "Open with") and dropped on its window.
fw_win32_e2e_tests(e2e_win32_open.py open_with drop ARGS ${FW_E2E_WIN32_ARGS})

# What the desktop is told while a job runs in the real window (Wine notes
# the system calls), and the shell's taskbar message mid-job.
fw_win32_e2e_tests(e2e_win32_desktop.py desktop_job ARGS ${FW_E2E_WIN32_ARGS})
