# Build settings: the product's web address and the identity of the transcoder
# file that the program accepts beside itself.
#
# The identity is four bytes at four positions inside a block of the tool file.
# The defaults match the transcoder front (front/) as each platform builds it:
#   Windows: the PE signature "PE\0\0" and the machine field (0x014C i386,
#            0x8664 x86-64), in the 8 bytes at 0x80 where the MinGW-w64 linker
#            puts the PE header.
#   Linux:   the ELF magic 0x7F 'E', the class byte (2 = 64-bit) and the low
#            byte of the machine field (0x3E = x86-64) in the first 20 bytes.
# A packager who ships another tool file sets the ten values on the cmake
# command line, for example
#   cmake --preset windows -DFLICKWRIGHT_TOOL_BLOCK_OFFSET=0 -DFLICKWRIGHT_TOOL_BLOCK_SIZE=64 \
#     -DFLICKWRIGHT_TOOL_POSITIONS="0;1;2;3" -DFLICKWRIGHT_TOOL_BYTES="0x4D;0x5A;0x90;0x00"
# Positions count from the start of the block; bytes are numbers 0 to 255.

set(FLICKWRIGHT_WEB_CAPTION "www.flickwright.example" CACHE STRING "Web address shown by the window")
set(FLICKWRIGHT_WEB_URL "https://www.flickwright.example/" CACHE STRING "Web address opened by a click")
# The application id, reverse-DNS from the web address: the GTK application,
# the desktop entry, the AppStream metadata and the icon are named by it.
set(FLICKWRIGHT_APP_ID "example.flickwright.Flickwright" CACHE STRING "Application id (reverse DNS)")

# The default identity of each platform's front: block offset, block size,
# positions, and the bytes for the processors named by a pattern, else the
# bytes for the rest.
function(_fw_default_identity offset size positions pattern bytes_matching bytes_else)
  set(_fw_offset ${offset} PARENT_SCOPE)
  set(_fw_size ${size} PARENT_SCOPE)
  set(_fw_positions "${positions}" PARENT_SCOPE)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "${pattern}")
    set(_fw_bytes "${bytes_matching}" PARENT_SCOPE)
  else()
    set(_fw_bytes "${bytes_else}" PARENT_SCOPE)
  endif()
endfunction()
if(WIN32)
  _fw_default_identity(128 8 "0;1;4;5" "x86_64|AMD64" "0x50;0x45;0x64;0x86" "0x50;0x45;0x4C;0x01")
else()
  _fw_default_identity(0 20 "0;1;4;18" "aarch64|arm64" "0x7F;0x45;0x02;0xB7" "0x7F;0x45;0x02;0x3E")
endif()

set(FLICKWRIGHT_TOOL_BLOCK_OFFSET ${_fw_offset} CACHE STRING "Byte offset of the tool file's identity block")
set(FLICKWRIGHT_TOOL_BLOCK_SIZE ${_fw_size} CACHE STRING "Size in bytes of the identity block")
set(FLICKWRIGHT_TOOL_POSITIONS "${_fw_positions}" CACHE STRING "Four positions inside the identity block")
set(FLICKWRIGHT_TOOL_BYTES "${_fw_bytes}" CACHE STRING "The four byte values expected at those positions")

list(LENGTH FLICKWRIGHT_TOOL_POSITIONS _fw_np)
list(LENGTH FLICKWRIGHT_TOOL_BYTES _fw_nb)
if(NOT _fw_np EQUAL 4 OR NOT _fw_nb EQUAL 4)
  message(FATAL_ERROR "FLICKWRIGHT_TOOL_POSITIONS and FLICKWRIGHT_TOOL_BYTES need four values each")
endif()
foreach(_p IN LISTS FLICKWRIGHT_TOOL_POSITIONS)
  if(_p GREATER_EQUAL FLICKWRIGHT_TOOL_BLOCK_SIZE)
    message(FATAL_ERROR "Identity position ${_p} lies outside the ${FLICKWRIGHT_TOOL_BLOCK_SIZE}-byte block")
  endif()
endforeach()
string(REPLACE ";" ", " FW_TOOL_POSITIONS_C "${FLICKWRIGHT_TOOL_POSITIONS}")
string(REPLACE ";" ", " FW_TOOL_BYTES_C "${FLICKWRIGHT_TOOL_BYTES}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
