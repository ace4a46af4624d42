# Fails when a source outside display/ includes a display server's own headers (Xlib, xcb,
# Wayland): the toolkit holds controls any platform can run, and the window reaches the
# display server only through the display service.
# cmake -DSOURCE_DIR=<the source tree> -P DisplayServerHeaders.cmake
set(offenders "")
foreach(folder core toolkit files documents layout resources app)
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
