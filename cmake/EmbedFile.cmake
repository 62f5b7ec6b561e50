# cmake -DIN=file -DOUT=source -DSYM=name -P EmbedFile.cmake
file(READ "${IN}" _hex HEX)
string(LENGTH "${_hex}" _len)
math(EXPR _size "${_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" _bytes "${_bytes}")
file(WRITE "${OUT}" "#include <cstddef>\nnamespace skimbolt::data {\nextern const unsigned char ${SYM}[] = {\n${_bytes}0x00};\nextern const std::size_t ${SYM}_size = ${_size};\n}\n")
