# Unit tests of the start-up pieces: the driver path and the driver image.

kaltomod_add_test(driver_path_test SOURCES driver_path_test.cpp
  LIBS kaltomod_memory_terminal kaltomod_screens)

# The driver image on real files, with the in-memory terminal: only the file
# half of the platform layer, since both terminals define terminal_*. POSIX
# files and temporary directories; the Windows file layer has its own tests
# (platform_file_test), and the image code above it is the same.
if(NOT WIN32)
  add_library(kaltomod_file_posix OBJECT ${PROJECT_SOURCE_DIR}/src/driver/file_posix.cpp)
  target_include_directories(kaltomod_file_posix PUBLIC ${PROJECT_SOURCE_DIR}/src)
  kaltomod_add_test(driver_image_test POSIX SOURCES driver_image_test.cpp
    LIBS kaltomod_file_posix kaltomod_memory_terminal kaltomod_screens e2e_support)
endif()

# Torn saves through the real menu on the in-memory file: every platform,
# the Windows build under Wine too.
kaltomod_add_test(save_test SOURCES save_test.cpp
  LIBS kaltomod_memory_terminal kaltomod_memory_file kaltomod_screens sample_driver)
if(TARGET save_test)
  target_include_directories(save_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
endif()
