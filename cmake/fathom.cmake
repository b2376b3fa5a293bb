# The Syzygy prober, Fathom (MIT license). The build machine's own build uses
# Debian's libfathom-dev where it is installed. Elsewhere (a cross build, or
# a machine without that package) Fathom is built here, for the target, from
# the source package Debian ships: fetched by apt-get into the build folder
# at configure time, never kept with the engine's sources. Defines the
# target veldor_fathom, or leaves it undefined when neither way works.

if(NOT CMAKE_CROSSCOMPILING)
  find_path(FATHOM_INCLUDE_DIR tbprobe.h)
  find_library(FATHOM_LIBRARY fathom)
  if(FATHOM_INCLUDE_DIR AND FATHOM_LIBRARY)
    add_library(veldor_fathom INTERFACE)
    target_include_directories(veldor_fathom SYSTEM INTERFACE ${FATHOM_INCLUDE_DIR})
    target_link_libraries(veldor_fathom INTERFACE ${FATHOM_LIBRARY})
    message(STATUS "Syzygy tablebases: probed through ${FATHOM_LIBRARY}")
    return()
  endif()
endif()

set(fathom_fetch_dir ${CMAKE_BINARY_DIR}/fathom)
file(GLOB fathom_source_dir LIST_DIRECTORIES true ${fathom_fetch_dir}/fathom-*)
if(NOT fathom_source_dir)
  find_program(VELDOR_APT_GET apt-get)
  if(VELDOR_APT_GET)
    message(STATUS "Syzygy tablebases: fetching Debian's fathom source package")
    file(MAKE_DIRECTORY ${fathom_fetch_dir})
    execute_process(COMMAND ${VELDOR_APT_GET} source -qq fathom
      WORKING_DIRECTORY ${fathom_fetch_dir} RESULT_VARIABLE fathom_fetched OUTPUT_QUIET ERROR_VARIABLE fathom_error)
    file(GLOB fathom_source_dir LIST_DIRECTORIES true ${fathom_fetch_dir}/fathom-*)
    if(NOT fathom_fetched EQUAL 0)
      message(STATUS "apt-get source fathom: ${fathom_error}")
    endif()
  endif()
endif()
list(FILTER fathom_source_dir EXCLUDE REGEX "\\.(tar\\..*|dsc)$")
if(NOT fathom_source_dir OR NOT EXISTS ${fathom_source_dir}/src/tbprobe.c)
  message(STATUS "Syzygy tablebases: none (no libfathom-dev, and Debian's fathom source package cannot be "
    "fetched: apt needs a deb-src line for its suite)")
  return()
endif()

enable_language(C)
# Configured as Debian builds its library: no locks (the engine maps every
# win-draw-loss table while loading, before any search reads them) and the
# portable population count. The platform's file mapping and bit builtins
# follow from the target's own macros (_WIN32, __GNUC__).
add_library(veldor_fathom STATIC ${fathom_source_dir}/src/tbprobe.c)
target_compile_definitions(veldor_fathom PRIVATE TB_NO_THREADS TB_NO_HW_POP_COUNT)
target_compile_options(veldor_fathom PRIVATE -std=gnu99 -w)
target_include_directories(veldor_fathom SYSTEM INTERFACE ${fathom_source_dir}/src)
# The MIT license asks for its notice to go with every copy of the program.
configure_file(${fathom_source_dir}/LICENSE ${CMAKE_BINARY_DIR}/fathom-LICENSE COPYONLY)
install(FILES ${CMAKE_BINARY_DIR}/fathom-LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
message(STATUS "Syzygy tablebases: probed through Fathom built from ${fathom_source_dir}")
