# cmake -DDIR=data/catalog -DHEADER=MessageIds.h -DTABLE=MessageIdTable.h -P MessageIdsGenerate.cmake
# Reads the "<id><TAB>name<TAB><Name>" rows of the catalog files and writes the
# constants. A bad name, a name or an id named twice stops the build with the
# file and line; that a named id has its texts is checked by the catalog loader
# (and its tests), which reads the texts anyway.
file(GLOB FILES "${DIR}/*.txt")
list(SORT FILES)
set(_decls "")
set(_rows "")
foreach(_file IN LISTS FILES)
  get_filename_component(_short "${_file}" NAME)
  file(STRINGS "${_file}" _lines ENCODING UTF-8)
  set(_n 0)
  foreach(_line IN LISTS _lines)
    math(EXPR _n "${_n} + 1")
    if(NOT _line MATCHES "^([0-9]+)\tname\t(.*)$")
      continue()
    endif()
    set(_id "${CMAKE_MATCH_1}")
    set(_name "${CMAKE_MATCH_2}")
    if(NOT _name MATCHES "^[A-Za-z][A-Za-z0-9]*$")
      message(FATAL_ERROR "${_short}:${_n}: bad name \"${_name}\" (a letter, then letters and digits)")
    endif()
    if(DEFINED _seen_name_${_name})
      message(FATAL_ERROR "${_short}:${_n}: duplicate name ${_name} (first at ${_seen_name_${_name}})")
    endif()
    if(DEFINED _seen_id_${_id})
      message(FATAL_ERROR "${_short}:${_n}: id ${_id} named twice (first at ${_seen_id_${_id}})")
    endif()
    set(_seen_name_${_name} "${_short}:${_n}")
    set(_seen_id_${_id} "${_short}:${_n}")
    string(APPEND _decls "inline constexpr TMessageId ${_name}{${_id}};\n")
    string(APPEND _rows "    {${_name}, \"${_name}\"},\n")
  endforeach()
endforeach()

set(_header_text "#pragma once
// Generated from the name rows of data/catalog/*.txt: the catalog ids the code
// refers to, by name. Edit the catalog files, not this header.

#include \"catalog/CatalogTable.h\"

namespace skimbolt::msg {

${_decls}
}  // namespace skimbolt::msg
")
set(_table_text "#pragma once
// Generated from the name rows of data/catalog/*.txt: every name of
// catalog/MessageIds.h with its id.

#include <string_view>
#include <utility>

#include \"catalog/MessageIds.h\"

namespace skimbolt::msg {

inline constexpr std::pair<TMessageId, std::string_view> kMessageIdTable[] = {
${_rows}};

}  // namespace skimbolt::msg
")
# Written only when changed: the compiler then sees no newer header.
foreach(_pair IN ITEMS "HEADER;_header_text" "TABLE;_table_text")
  list(GET _pair 0 _var)
  list(GET _pair 1 _text)
  set(_old "")
  if(EXISTS "${${_var}}")
    file(READ "${${_var}}" _old)
  endif()
  if(NOT _old STREQUAL "${${_text}}")
    file(WRITE "${${_var}}" "${${_text}}")
  endif()
endforeach()
