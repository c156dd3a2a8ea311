# Helpers that keep the layers apart (see docs/architecture.md, "Build targets").

# korvane_glob(OUT DIR...): the .cpp files under each folder. A folder that is one target's own
# (a back end, an app folder) is globbed; files of a shared folder are listed by the target.
function(korvane_glob out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The headers of a library that live on the compiler's default path, where a private link alone
# would not keep them out.
set(KORVANE_HEADERS_X11 X11/Xlib.h X11/Xutil.h X11/Xatom.h X11/Xresource.h X11/XKBlib.h X11/keysym.h
    X11/X.h X11/extensions/XShm.h X11/extensions/Xfixes.h X11/extensions/Xrandr.h X11/extensions/Xinerama.h
    X11/extensions/shape.h)
# zlib counts as PNG: only the PNG files use it.
set(KORVANE_HEADERS_PNG png.h libpng16/png.h zlib.h)

# korvane_forbid(TARGET LIBRARY...): including a header of LIBRARY (X11, PNG) in TARGET's sources
# is a compile error. A folder of stand-ins that say so comes first on the target's include path.
function(korvane_forbid target)
  set(dir ${CMAKE_BINARY_DIR}/forbidden/${target})
  foreach(lib IN LISTS ARGN)
    foreach(header IN LISTS KORVANE_HEADERS_${lib})
      file(CONFIGURE OUTPUT ${dir}/${header} CONTENT
        "#error \"${target} does not use ${lib}: it reaches it only through the back end's seam\"\n")
    endforeach()
  endforeach()
  target_include_directories(${target} BEFORE PRIVATE ${dir})
endfunction()

# korvane_forbid_above(NAME HEADERS header... [TARGETS target...] [SOURCES file...]): including
# one of the tree's own HEADERS (written from the top, as the sources write them) is a compile
# error in the TARGETS' sources and in the SOURCES: a layer does not include one above it. The
# stand-ins come first on the quoted-include path (-iquote), which is searched before -I.
function(korvane_forbid_above name)
  cmake_parse_arguments(F "" "" "HEADERS;TARGETS;SOURCES" ${ARGN})
  set(dir ${CMAKE_BINARY_DIR}/forbidden-above/${name})
  foreach(header IN LISTS F_HEADERS)
    file(CONFIGURE OUTPUT ${dir}/${header} CONTENT
      "#error \"${name} does not include ${header}: it is a layer above; hand down or move down what is needed\"\n")
  endforeach()
  foreach(target IN LISTS F_TARGETS)
    target_compile_options(${target} BEFORE PRIVATE -iquote${dir})
  endforeach()
  if(F_SOURCES)
    set_property(SOURCE ${F_SOURCES} APPEND PROPERTY COMPILE_OPTIONS -iquote${dir})
  endif()
endfunction()

# The headers of the windows layer and of the port, as the layers below name them.
function(korvane_upper_headers out)
  file(GLOB user RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/user/*.h)
  set(${out} platform/api.h platform/port.h platform/user.h ${user} PARENT_SCOPE)
endfunction()
