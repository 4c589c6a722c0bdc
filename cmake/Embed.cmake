# xp_embed(<target> <input file> <C++ name>) generates a source that defines
#   const std::span<const std::uint8_t> <C++ name>
# holding the file's bytes, and adds it to <target>. The name may be qualified
# (intro::data::IntroPaletteBytes); declare it in a header of your own.
#
# The target must be defined in the calling directory: a custom command is seen
# only by the targets of its own directory, and a rule reached from two
# directories' targets is run twice at once by a parallel make. A data
# directory therefore has a library of its own that embeds its files.
function(xp_embed target input name)
  get_target_property(target_dir ${target} SOURCE_DIR)
  if(NOT target_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    message(FATAL_ERROR "xp_embed: ${target} is defined in ${target_dir}; embed into a library of "
                        "${CMAKE_CURRENT_SOURCE_DIR} instead")
  endif()
  string(MAKE_C_IDENTIFIER "${name}" ident)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded/${ident}.cpp")
  file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/embedded")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND xp_embed "${input}" "${out}" "${name}"
    DEPENDS xp_embed "${input}"
    COMMENT "Embedding ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
