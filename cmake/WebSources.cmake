# xp_write_web_sources(<file> <library>...) writes, at generate time, what the
# browser build (web/CMakeLists.txt) needs to compile these libraries' sources
# with emcc: for each library that exists, its source directory, sources
# (among them those the converters and the embed step make in this build),
# include directories and compile definitions.
function(xp_write_web_sources file)
  set(content "")
  foreach(lib IN LISTS ARGN)
    if(NOT TARGET ${lib})
      continue()
    endif()
    string(APPEND content
      "list(APPEND XP_WEB_LIBRARIES ${lib})\n"
      "set(XP_WEB_${lib}_DIR [==[$<TARGET_PROPERTY:${lib},SOURCE_DIR>]==])\n"
      "set(XP_WEB_${lib}_SOURCES [==[$<TARGET_PROPERTY:${lib},SOURCES>]==])\n"
      "set(XP_WEB_${lib}_INCLUDES [==[$<TARGET_PROPERTY:${lib},INCLUDE_DIRECTORIES>]==])\n"
      "set(XP_WEB_${lib}_DEFINITIONS [==[$<TARGET_PROPERTY:${lib},COMPILE_DEFINITIONS>]==])\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${content}")
endfunction()
