# The layer check: every source folder is one layer and includes only what
# lies below it. Run by ctest (tests/tree/), or by hand:
#   cmake -DSOURCE_DIR=<repository> -P cmake/check_layers.cmake
# It fails naming the file, the line and the rule broken.
#
# The layers, top to bottom, and what each folder may include with "...":
# a folder ends with '/', anything else is one file. A folder of sources that
# the table does not know fails the check: a new folder is added here first.
set(FW_LAYERS
  "window:window/ job/ toolkit/ transcoder/ base/ build_settings.h"
  "job:job/ base/ toolkit/toolkit.h transcoder/files.h transcoder/process.h"
  "toolkit:toolkit/ base/"
  "transcoder:transcoder/ base/"
  "front:front/ transcoder/ base/"
  "base:base/"
  # cmake/build_settings.h.in becomes the generated build_settings.h.
  "cmake:job/ base/"
  "resources:resources/"
  # Tests and benchmarks may include anything of the program (and each other).
  "tests:*"
  "bench:*"
)
# Folders whose code may include nothing but the C++ standard library with
# <...>: not even a header of another library.
set(FW_STANDARD_ONLY job)
# Outside headers that shared code of a folder may include with <...>
# (regular expressions); platform headers never.
set(FW_PORTABLE_OUTSIDE_tests "gtest/.*")
set(FW_PORTABLE_OUTSIDE_bench "gtest/.*")
#
# Everywhere: a file whose name has no platform suffix (_win32, _posix, _gtk)
# and that lies in no win32/ or gtk/ folder is shared code. It includes no
# platform header (windows.h, unistd.h, gtk/..., sys/...) and no platform
# file of ours. Resource scripts (.rc) are Windows files.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "Run with -DSOURCE_DIR=<repository>")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(_fw_source_globs *.h *.hpp *.c *.cc *.cpp *.rc *.h.in)

function(_fw_is_platform_file path out)
  if(path MATCHES "(^|/)(win32|gtk)/" OR path MATCHES "_(win32|posix|gtk)(_[a-z0-9_]+)?\\.[a-z.]+$"
     OR path MATCHES "\\.rc$")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Where a "..." include leads: beside the including file, then from the
# repository's root, then from tests/ (the tests' include folder). Empty when
# it is nowhere in the tree.
function(_fw_resolve file name out)
  get_filename_component(dir "${file}" DIRECTORY)
  foreach(base IN ITEMS "${SOURCE_DIR}/${dir}" "${SOURCE_DIR}" "${SOURCE_DIR}/tests")
    if(EXISTS "${base}/${name}" AND NOT IS_DIRECTORY "${base}/${name}")
      get_filename_component(found "${base}/${name}" ABSOLUTE)
      file(RELATIVE_PATH found "${SOURCE_DIR}" "${found}")
      set(${out} "${found}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# The table as <folder> -> allowed list.
set(_fw_known "")
foreach(row IN LISTS FW_LAYERS)
  string(FIND "${row}" ":" colon)
  string(SUBSTRING "${row}" 0 ${colon} folder)
  math(EXPR from "${colon} + 1")
  string(SUBSTRING "${row}" ${from} -1 allowed)
  separate_arguments(allowed UNIX_COMMAND "${allowed}")
  list(APPEND _fw_known ${folder})
  set(_fw_allowed_${folder} ${allowed})
endforeach()

set(violations "")
macro(_fw_violation text)
  string(APPEND violations "\n  ${text}")
endmacro()

# The source folders: every folder at the top with sources in it, but build
# folders (build/, any holding a CMakeCache.txt) and hidden ones.
file(GLOB tops RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
list(SORT tops)
foreach(top IN LISTS tops)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${top}" OR top MATCHES "^\\." OR top STREQUAL "build"
     OR EXISTS "${SOURCE_DIR}/${top}/CMakeCache.txt")
    continue()
  endif()
  set(globs "")
  foreach(g IN LISTS _fw_source_globs)
    list(APPEND globs "${SOURCE_DIR}/${top}/${g}")
  endforeach()
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" ${globs})
  if(NOT files)
    continue()
  endif()
  if(NOT top IN_LIST _fw_known)
    _fw_violation("${top}/: a folder of sources that the layer table does not know (add it to FW_LAYERS in cmake/check_layers.cmake)")
    continue()
  endif()
  list(SORT files)
  set(allowed ${_fw_allowed_${top}})
  string(REPLACE ";" ", " allowed_text "${allowed}")
  foreach(file IN LISTS files)
    _fw_is_platform_file("${file}" platform)
    # One list element a line: what would split a line or join two in a
    # CMake list (';', brackets) matters nowhere in an include.
    file(READ "${SOURCE_DIR}/${file}" content)
    string(REPLACE ";" "," content "${content}")
    string(REPLACE "[" "(" content "${content}")
    string(REPLACE "]" ")" content "${content}")
    string(REPLACE "\\" "/" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"]")
        continue()
      endif()
      set(kind "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      if(kind STREQUAL "<")
        set(where "${file}:${number}: #include <${name}>")
      else()
        set(where "${file}:${number}: #include \"${name}\"")
      endif()
      if(kind STREQUAL "<")
        # The C++ standard library: no extension, no folder (<cstdio>, not <stdio.h>).
        if(NOT name MATCHES "[./]")
          continue()
        endif()
        if(top IN_LIST FW_STANDARD_ONLY)
          _fw_violation("${where}: ${top}/ includes nothing but the C++ standard library and its own layers")
        elseif(NOT platform AND NOT (DEFINED FW_PORTABLE_OUTSIDE_${top} AND name MATCHES "^(${FW_PORTABLE_OUTSIDE_${top}})$"))
          _fw_violation("${where}: shared code (no _win32, _posix or _gtk in its name, in no win32/ or gtk/ folder) includes no platform or outside header")
        endif()
        continue()
      endif()
      _fw_resolve("${file}" "${name}" target)
      if(NOT target)
        if(name STREQUAL "build_settings.h")
          set(target "build_settings.h")  # generated from cmake/build_settings.h.in
        elseif(NOT allowed STREQUAL "*")
          _fw_violation("${where}: includes a header that is nowhere in the tree")
          continue()
        endif()
      endif()
      if(target AND NOT platform)
        _fw_is_platform_file("${target}" target_platform)
        if(target_platform)
          _fw_violation("${where}: shared code includes no platform file (${target})")
          continue()
        endif()
      endif()
      if(allowed STREQUAL "*")
        continue()
      endif()
      set(ok FALSE)
      foreach(entry IN LISTS allowed)
        if(entry MATCHES "/$")
          string(FIND "${target}" "${entry}" at)
          if(at EQUAL 0)
            set(ok TRUE)
          endif()
        elseif(target STREQUAL entry)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        _fw_violation("${where}: ${top}/ may include only ${allowed_text}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that break the layers (table and rules: cmake/check_layers.cmake):${violations}")
endif()
message(STATUS "every folder includes only its own layer and the layers below it")
