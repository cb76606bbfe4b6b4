# The built-in presets (presets/*.txt) as a generated source of the program,
# written by embed_presets (tools/embed_presets.cpp), which reads them with
# the program's own table text reader. The tool runs on the build machine:
# a native build makes it itself; a cross build (Windows, DOS) makes it in a
# host build of its own, host-tools/ in the build tree, configured from
# these same sources with KALTOMOD_HOST_TOOLS_ONLY.
include(${PROJECT_SOURCE_DIR}/cmake/preset_list.cmake)
set(preset_files "")
foreach(name ${kaltomod_presets})
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/presets/${name}.txt)
    message(FATAL_ERROR "cmake/preset_list.cmake names presets/${name}.txt, which is not there")
  endif()
  list(APPEND preset_files ${PROJECT_SOURCE_DIR}/presets/${name}.txt)
endforeach()
# The list is the one place a preset is named, in the order --presets shows
# them: a table file it lacks would be left out without a word. The build
# looks again whenever presets/ changes.
file(GLOB preset_tables CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/presets
     ${PROJECT_SOURCE_DIR}/presets/*.txt)
foreach(table ${preset_tables})
  string(REGEX REPLACE "[.]txt$" "" name ${table})
  if(NOT name IN_LIST kaltomod_presets)
    message(FATAL_ERROR "presets/${table} is not in cmake/preset_list.cmake: add its name there, "
                        "where --presets is to list it")
  endif()
endforeach()

if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(kaltomod_host_tools ${PROJECT_BINARY_DIR}/host-tools)
  set(kaltomod_embed_presets ${kaltomod_host_tools}/embed_presets${CMAKE_HOST_EXECUTABLE_SUFFIX})
  # Built on every build (a make that finds nothing to do is quick), so that
  # a change to the reader reaches the tool.
  ExternalProject_Add(kaltomod_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${kaltomod_host_tools}
    CMAKE_ARGS -DKALTOMOD_HOST_TOOLS_ONLY=ON -DKALTOMOD_WERROR=${KALTOMOD_WERROR}
               -DCMAKE_BUILD_TYPE=Release
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${kaltomod_embed_presets}
    INSTALL_COMMAND ""
    LOG_CONFIGURE ON
    LOG_OUTPUT_ON_FAILURE ON
    EXCLUDE_FROM_ALL ON)
  add_executable(embed_presets IMPORTED GLOBAL)
  set_target_properties(embed_presets PROPERTIES IMPORTED_LOCATION ${kaltomod_embed_presets})
  add_dependencies(embed_presets kaltomod_host_tools)
else()
  add_executable(embed_presets tools/embed_presets.cpp src/driver/table_text.cpp)
  target_include_directories(embed_presets PRIVATE ${kaltomod_include_dirs})
endif()

set(preset_source ${PROJECT_BINARY_DIR}/generated/preset_data.cpp)
add_custom_command(OUTPUT ${preset_source}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
  COMMAND embed_presets ${preset_source} ${preset_files}
  # (the imported tool of a cross build also as its file: a new build of it
  # runs it again)
  DEPENDS embed_presets ${kaltomod_embed_presets} ${preset_files}
          ${PROJECT_SOURCE_DIR}/cmake/preset_list.cmake
  COMMENT "Embedding the presets"
  VERBATIM)
