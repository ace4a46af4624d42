# Fails when a source includes a display server's own headers (Xlib, xcb, Wayland) outside the
# places that speak to one. In the program that is display/ alone: the toolkit holds controls
# any platform can run, and the window, the renderer, the tools and the benchmarks reach the
# display server only through the display service. Among the tests, the ones that read a
# server as a witness may: the tests of display/, the harness and probe that start and watch
# servers (support/), and the tests that drive the whole program from outside (e2e/, sessions/,
# accessibility/). Every other folder of the tree is read, a new one too; build folders are left
# out.
# cmake -DSOURCE_DIR=<the source tree> -P DisplayServerHeaders.cmake
set(speakers "^(display|tests/display|tests/support|tests/e2e|tests/sessions|tests/accessibility)/")
set(offenders "")
# Build folders (a CMakeCache.txt at their top) and hidden ones are passed over before their
# files are listed: they hold thousands of generated sources.
file(GLOB folders RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES true ${SOURCE_DIR}/*)
foreach(folder ${folders})
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder} OR folder MATCHES "^\\." OR EXISTS ${SOURCE_DIR}/${folder}/CMakeCache.txt)
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(name ${sources})
    if(name MATCHES "${speakers}")
      continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${name} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<(X11|xcb|wayland)")
    if(includes)
      list(APPEND offenders "${name}: ${includes}")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "Display server headers outside the folders that speak to a display server:\n  ${text}")
endif()
