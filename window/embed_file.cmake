# cmake -DIN=<png or empty> -DOUT=<cpp> -P embed_png.cmake
# Writes the picture's bytes as a C++ array (an empty one without a picture).
set(_bytes "")
set(_size 0)
if(IN AND EXISTS "${IN}")
  file(READ "${IN}" _hex HEX)
  string(LENGTH "${_hex}" _len)
  math(EXPR _size "${_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" _bytes "${_bytes}")
endif()
file(WRITE "${OUT}.tmp" "// Generated from ${IN}: do not edit.\nnamespace fwgtk {\nextern const unsigned char kLogoPng[];\nextern const unsigned long kLogoPngSize;\nconst unsigned char kLogoPng[] = {\n${_bytes}0};\nconst unsigned long kLogoPngSize = ${_size};\n}  // namespace fwgtk\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
