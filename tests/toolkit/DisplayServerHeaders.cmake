# Fails when a source outside display/ includes a display server's own headers (Xlib, xcb,
# Wayland): the toolkit holds controls any platform can run, and the window, the tools and the
# benchmarks reach the display server only through the display service. Every folder of the tree
# is read, a new one too; only the tests, which start and read display servers themselves, and
# build folders are left out.
# cmake -DSOURCE_DIR=<the source tree> -P DisplayServerHeaders.cmake
set(offenders "")
file(GLOB folders RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES true ${SOURCE_DIR}/*)
foreach(folder ${folders})
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder} OR folder MATCHES "^(display|tests|build.*|\\..*)$"
     OR EXISTS ${SOURCE_DIR}/${folder}/CMakeCache.txt)
    continue()
  endif()
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<(X11|xcb|wayland)")
    if(includes)
      file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
      list(APPEND offenders "${name}: ${includes}")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "Display server headers outside display/:\n  ${text}")
endif()
