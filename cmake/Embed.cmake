# Compiles data files into the program: every file under a folder becomes a
# byte array reachable by its relative path through skimbolt::data::Find().
function(skimbolt_embed_data target root)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS RELATIVE "${root}" "${root}/*")
  list(FILTER _files EXCLUDE REGEX "(^|/)CMakeLists\\.txt$")
  list(FILTER _files EXCLUDE REGEX "(^|/)README\\.md$")
  list(SORT _files)
  set(_sources)
  set(_index "${CMAKE_CURRENT_BINARY_DIR}/embedded_index.cpp")
  set(_n 0)
  foreach(_f IN LISTS _files)
    set(_out "${CMAKE_CURRENT_BINARY_DIR}/embedded/blob_${_n}.cpp")
    add_custom_command(
      OUTPUT "${_out}"
      COMMAND ${CMAKE_COMMAND} -DIN=${root}/${_f} -DOUT=${_out} -DSYM=blob_${_n}
              -P "${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake"
      DEPENDS "${root}/${_f}" "${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake"
      COMMENT "Embedding ${_f}" VERBATIM)
    list(APPEND _sources "${_out}")
    math(EXPR _n "${_n} + 1")
  endforeach()
  set(_decl "")
  set(_table "")
  set(_i 0)
  foreach(_f IN LISTS _files)
    string(APPEND _decl "extern const unsigned char blob_${_i}[]; extern const std::size_t blob_${_i}_size;\n")
    string(APPEND _table "  {\"${_f}\", blob_${_i}, &blob_${_i}_size},\n")
    math(EXPR _i "${_i} + 1")
  endforeach()
  file(CONFIGURE OUTPUT "${_index}" CONTENT
"// Generated: index of the data files compiled into the program.
#include <cstddef>
#include <string_view>
#include <vector>
#include <string>
namespace skimbolt::data {
${_decl}
struct Entry { const char *path; const unsigned char *bytes; const std::size_t *size; };
static const Entry kEntries[] = {
${_table}  {nullptr, nullptr, nullptr}
};
std::string_view Find(std::string_view path) {
  for (const Entry *e = kEntries; e->path; ++e)
    if (path == e->path) return {reinterpret_cast<const char *>(e->bytes), *e->size};
  return {};
}
bool Exists(std::string_view path) {
  for (const Entry *e = kEntries; e->path; ++e)
    if (path == e->path) return true;
  return false;
}
std::vector<std::string> List(std::string_view prefix) {
  std::vector<std::string> out;
  for (const Entry *e = kEntries; e->path; ++e)
    if (std::string_view(e->path).substr(0, prefix.size()) == prefix) out.emplace_back(e->path);
  return out;
}
}
" @ONLY)
  add_library(${target} STATIC "${_index}" ${_sources})
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()
