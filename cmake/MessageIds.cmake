# The code's names of the catalog ids: the "name" rows of data/catalog/*.txt become
# constants of one generated header, catalog/MessageIds.h, rebuilt when a catalog
# file changes (and rewritten only when the names change, so that a new text does
# not rebuild the program). catalog/MessageIdTable.h lists every name with its id
# for the tests that hold the header against the catalog loader.
function(skimbolt_message_ids target catalog_dir)
  file(GLOB _files CONFIGURE_DEPENDS "${catalog_dir}/*.txt")
  list(SORT _files)
  set(_out_dir "${CMAKE_CURRENT_BINARY_DIR}/generated/catalog")
  set(_header "${_out_dir}/catalog/MessageIds.h")
  set(_table "${_out_dir}/catalog/MessageIdTable.h")
  add_custom_command(
    OUTPUT "${_header}" "${_table}"
    COMMAND ${CMAKE_COMMAND} "-DDIR=${catalog_dir}" "-DHEADER=${_header}" "-DTABLE=${_table}"
            -P "${PROJECT_SOURCE_DIR}/cmake/MessageIdsGenerate.cmake"
    DEPENDS ${_files} "${PROJECT_SOURCE_DIR}/cmake/MessageIdsGenerate.cmake"
    COMMENT "Generating catalog/MessageIds.h" VERBATIM)
  add_custom_target(${target}_ids DEPENDS "${_header}" "${_table}")
  add_dependencies(${target} ${target}_ids)
  target_sources(${target} PRIVATE "${_header}")
  target_include_directories(${target} PUBLIC "${_out_dir}")
endfunction()
