# Fails when the platform-free core includes anything but the C++ standard
# library and the core's own headers. Run with -DSOURCE_DIR=<repository>.
set(core_files)
file(GLOB job_files ${SOURCE_DIR}/job/*.h ${SOURCE_DIR}/job/*.cpp)
list(APPEND core_files ${job_files} ${SOURCE_DIR}/toolkit/toolkit.h ${SOURCE_DIR}/transcoder/files.h ${SOURCE_DIR}/base/text.h ${SOURCE_DIR}/base/text.cpp
     ${SOURCE_DIR}/transcoder/process.h ${SOURCE_DIR}/job/tool_identity.h
     ${SOURCE_DIR}/job/tool_identity.cpp)
set(allowed_own "job/[a-z_]+\\.h|base/text\\.h|toolkit/toolkit\\.h|transcoder/files\\.h|transcoder/process\\.h")
set(bad "")
foreach(f IN LISTS core_files)
  file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]*\"(.*)\"")
      if(NOT CMAKE_MATCH_1 MATCHES "^(${allowed_own})$")
        string(APPEND bad "\n  ${f}: ${line}")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<(.*)>")
      # Standard headers have no extension (C++) or are the C ones in <cstdio> form.
      if(CMAKE_MATCH_1 MATCHES "[./]")
        string(APPEND bad "\n  ${f}: ${line}")
      endif()
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "The core includes platform or outside headers:${bad}")
endif()
message(STATUS "the core includes only the standard library and its own headers")
