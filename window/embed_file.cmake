# cmake -DIN=<file> -DOUT=<cpp> -DNAME=<symbol> -P embed_file.cmake
# Writes a file's bytes as a C++ array window::<NAME> with its size in
# window::<NAME>Size. The build checks at its configure step that the file is there.
file(READ "${IN}" _hex HEX)
string(LENGTH "${_hex}" _len)
math(EXPR _size "${_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" _bytes "${_bytes}")
file(WRITE "${OUT}.tmp" "// Generated from ${IN}: do not edit.\nnamespace window {\nextern const unsigned char ${NAME}[];\nextern const unsigned long ${NAME}Size;\nconst unsigned char ${NAME}[] = {\n${_bytes}0};\nconst unsigned long ${NAME}Size = ${_size};\n}  // namespace window\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
