# The Windows program: the window and its folder browser on the Win32
# toolkit, statically linked. Included by window/CMakeLists.txt when building for Windows.
enable_language(RC)

add_executable(Flickwright WIN32
  main_win32.cpp
  main_window_win32.cpp
  folder_browser_win32.cpp
  ${PROJECT_SOURCE_DIR}/resources/flickwright.rc
)
set_target_properties(Flickwright PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_include_directories(Flickwright PRIVATE ${PROJECT_SOURCE_DIR})
# The resource compiler finds the manifest, icon and logo pictures beside the .rc.
set_property(SOURCE ${PROJECT_SOURCE_DIR}/resources/flickwright.rc APPEND PROPERTY OBJECT_DEPENDS
  ${PROJECT_SOURCE_DIR}/resources/flickwright.manifest
  ${PROJECT_SOURCE_DIR}/resources/flickwright.ico
  ${PROJECT_SOURCE_DIR}/resources/logo.png
  ${PROJECT_SOURCE_DIR}/resources/logo_125.png
  ${PROJECT_SOURCE_DIR}/resources/logo_150.png
  ${PROJECT_SOURCE_DIR}/resources/logo_175.png
  ${PROJECT_SOURCE_DIR}/resources/logo_200.png)
target_link_libraries(Flickwright PRIVATE
  flickwright_window flickwright_transcoder flickwright_job flickwright_toolkit_win32)
add_dependencies(Flickwright flickwright_front)
