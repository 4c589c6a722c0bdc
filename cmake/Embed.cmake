# xp_embed(<target> <input file> <C++ name>) generates a source that defines
#   const std::span<const std::uint8_t> <C++ name>
# holding the file's bytes, and adds it to <target>. The name may be qualified
# (intro::data::IntroPaletteBytes); declare it in a header of your own.
function(xp_embed target input name)
  string(MAKE_C_IDENTIFIER "${name}" ident)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded/${ident}.cpp")
  file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/embedded")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND xp_embed "${input}" "${out}" "${name}"
    DEPENDS xp_embed "${input}"
    COMMENT "Embedding ${name}"
    VERBATIM)
  # A rule is seen only by targets of its own directory; for a library defined
  # elsewhere, a custom target here runs it.
  get_target_property(target_dir ${target} SOURCE_DIR)
  if(NOT target_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    add_custom_target(embed_${ident} DEPENDS "${out}")
    add_dependencies(${target} embed_${ident})
  endif()
  target_sources(${target} PRIVATE "${out}")
endfunction()
