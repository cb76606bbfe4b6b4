# The built-in presets (presets/*.txt) as a generated source of the program,
# written by embed_presets (tools/embed_presets.cpp), which reads them with
# the program's own table text reader. The tool runs on the build machine:
# a native build makes it itself; a cross build (Windows, DOS) makes it in a
# host build of its own, host-tools/ in the build tree, configured from
# these same sources with KALTOMOD_HOST_TOOLS_ONLY.
# Every presets/NAME.txt is a preset; its line "# order: N" says where
# --presets lists it, among the others by N. A file without one, or two with
# the same N, stop the build, naming the files. The build looks again
# whenever presets/ changes.
file(GLOB preset_tables CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/presets/*.txt)
set(preset_keys "")
foreach(table ${preset_tables})
  get_filename_component(name ${table} NAME_WE)
  file(STRINGS ${table} order REGEX "^# order: [0-9]+$")
  list(LENGTH order orders)
  if(NOT orders EQUAL 1)
    message(FATAL_ERROR "presets/${name}.txt needs one line '# order: N' after its entries: "
                        "where --presets lists it, among the others by N")
  endif()
  string(REGEX REPLACE "^# order: 0*([0-9]+)$" "\\1" order "${order}")
  # Zero-padded, so that a sort of the keys is a sort by N.
  string(LENGTH "${order}" digits)
  if(digits GREATER 9)
    message(FATAL_ERROR "presets/${name}.txt: '# order: ${order}' is too large")
  endif()
  math(EXPR pad_length "9 - ${digits}")
  string(REPEAT "0" ${pad_length} pad)
  foreach(key ${preset_keys})
    if(key MATCHES "^${pad}${order}:(.*)$")
      message(FATAL_ERROR "presets/${CMAKE_MATCH_1}.txt and presets/${name}.txt have the same '# order: ${order}'")
    endif()
  endforeach()
  list(APPEND preset_keys "${pad}${order}:${name}")
endforeach()
list(SORT preset_keys)
set(kaltomod_presets "")
set(preset_files "")
foreach(key ${preset_keys})
  string(REGEX REPLACE "^[0-9]+:" "" name "${key}")
  list(APPEND kaltomod_presets ${name})
  list(APPEND preset_files ${PROJECT_SOURCE_DIR}/presets/${name}.txt)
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
  COMMENT "Embedding the presets"
  VERBATIM)
# The source alone (tests/preset_list_test.sh builds it in a build of the
# tools).
add_custom_target(kaltomod_preset_data DEPENDS ${preset_source})
