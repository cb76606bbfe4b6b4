# The built-in presets (presets/*.txt) as a generated source of the program.
include(${PROJECT_SOURCE_DIR}/cmake/preset_list.cmake)
set(preset_files "")
foreach(name ${kaltomod_presets})
  list(APPEND preset_files ${PROJECT_SOURCE_DIR}/presets/${name}.txt)
endforeach()
set(preset_source ${PROJECT_BINARY_DIR}/generated/preset_data.cpp)
add_custom_command(OUTPUT ${preset_source}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${preset_source} "-DPRESETS=${preset_files}"
          -P ${PROJECT_SOURCE_DIR}/cmake/embed_presets.cmake
  DEPENDS ${preset_files} ${PROJECT_SOURCE_DIR}/cmake/embed_presets.cmake
          ${PROJECT_SOURCE_DIR}/cmake/preset_list.cmake
  COMMENT "Embedding the presets"
  VERBATIM)
