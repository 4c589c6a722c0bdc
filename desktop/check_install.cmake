# Installs the build stripped into a fresh prefix and checks that it holds
# exactly the expected files, that the programs carry no symbols, that each
# desktop entry names its window's class (the program's name), that each
# manual page renders without a warning, and that an installed program runs
# from there on its own.
#   cmake -DBUILD=... -DPREFIX=... -DLIBDIR=lib -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} --strip OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(expected "")
foreach(program intro scroller endpic presentation)
  list(APPEND expected bin/${program} share/man/man6/${program}.6
    share/applications/xmas-presentation-${program}.desktop
    share/icons/hicolor/128x128/apps/xmas-presentation-${program}.png
    share/icons/hicolor/256x256/apps/xmas-presentation-${program}.png)
endforeach()
foreach(tool xp_sprite xp_endpic xp_scroller xp_bnk_compile xp_rol_compile)
  list(APPEND expected bin/${tool} share/man/man1/${tool}.1)
endforeach()
list(APPEND expected ${LIBDIR}/xmas-presentation/xp_video.so)
list(SORT expected)
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed:\n  ${installed}\nexpected:\n  ${expected}")
endif()

foreach(program intro scroller endpic presentation)
  file(READ ${PREFIX}/share/applications/xmas-presentation-${program}.desktop entry)
  if(NOT entry MATCHES "\nStartupWMClass=${program}\n")
    message(FATAL_ERROR "xmas-presentation-${program}.desktop names no StartupWMClass=${program}")
  endif()
  # A stripped ELF file has no section named .symtab.
  file(READ ${PREFIX}/bin/${program} image HEX)
  string(HEX ".symtab" symtab)
  string(FIND "${image}" "${symtab}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "bin/${program} is not stripped")
  endif()
endforeach()

foreach(page IN LISTS installed)
  if(page MATCHES "^share/man/")
    execute_process(COMMAND man --warnings -l ${PREFIX}/${page} OUTPUT_QUIET ERROR_VARIABLE warnings
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
      message(FATAL_ERROR "${page}: ${warnings}")
    endif()
  endif()
endforeach()

# Run away from the build tree: nothing is looked up there.
execute_process(COMMAND ${PREFIX}/bin/endpic --headless --keys 1:space,2:space --max-seconds 5
                WORKING_DIRECTORY ${PREFIX} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed endpic ended with status ${status}")
endif()
# A video loads the encoder module from its installed place.
execute_process(COMMAND ${PREFIX}/bin/endpic --headless --max-seconds 1 --video ${PREFIX}/check.mkv
                WORKING_DIRECTORY ${PREFIX} RESULT_VARIABLE status)
set(video_size 0)
if(EXISTS ${PREFIX}/check.mkv)
  file(SIZE ${PREFIX}/check.mkv video_size)
endif()
if(NOT status EQUAL 124 OR video_size LESS 1000)
  message(FATAL_ERROR "the installed endpic could not write a video (status ${status})")
endif()
message(STATUS "installed as expected: ${PREFIX}")
