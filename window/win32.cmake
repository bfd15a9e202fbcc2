# The Windows program: raw Win32 controls (common controls 6), statically
# linked. Included by window/CMakeLists.txt when building for Windows.
enable_language(RC)

add_library(flickwright_toolkit_win32 STATIC
  ${PROJECT_SOURCE_DIR}/toolkit/win32/application_win32.cpp
  ${PROJECT_SOURCE_DIR}/toolkit/win32/button_win32.cpp
  ${PROJECT_SOURCE_DIR}/toolkit/win32/control_win32.cpp
  ${PROJECT_SOURCE_DIR}/toolkit/win32/edit_win32.cpp
  ${PROJECT_SOURCE_DIR}/toolkit/win32/group_box_win32.cpp
  ${PROJECT_SOURCE_DIR}/toolkit/win32/image_win32.cpp
  ${PROJECT_SOURCE_DIR}/toolkit/win32/label_win32.cpp
  ${PROJECT_SOURCE_DIR}/toolkit/win32/open_dialog_win32.cpp
  ${PROJECT_SOURCE_DIR}/toolkit/win32/progress_bar_win32.cpp
  ${PROJECT_SOURCE_DIR}/toolkit/win32/radio_group_win32.cpp
  ${PROJECT_SOURCE_DIR}/toolkit/win32/timer_win32.cpp
)
target_include_directories(flickwright_toolkit_win32 PUBLIC ${PROJECT_SOURCE_DIR})
# Windows 7 API level: common controls 6 and the shell's folder dialog.
target_compile_definitions(flickwright_toolkit_win32 PUBLIC
  UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 _WIN32_IE=0x0800)
target_link_libraries(flickwright_toolkit_win32 PUBLIC
  comctl32 comdlg32 shell32 ole32 uuid windowscodecs msimg32 gdi32 user32)

add_executable(Flickwright WIN32
  main_win32.cpp
  main_window_win32.cpp
  folder_browser_win32.cpp
  ${PROJECT_SOURCE_DIR}/resources/flickwright.rc
)
set_target_properties(Flickwright PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_include_directories(Flickwright PRIVATE ${PROJECT_SOURCE_DIR})
# The resource compiler finds the manifest, icon and logo beside the .rc.
set_property(SOURCE ${PROJECT_SOURCE_DIR}/resources/flickwright.rc APPEND PROPERTY OBJECT_DEPENDS
  ${PROJECT_SOURCE_DIR}/resources/flickwright.manifest
  ${PROJECT_SOURCE_DIR}/resources/flickwright.ico
  ${PROJECT_SOURCE_DIR}/resources/logo.png)
target_link_libraries(Flickwright PRIVATE
  flickwright_layout flickwright_platform flickwright_core flickwright_toolkit_win32)
if(TARGET flickwright_front)
  add_dependencies(Flickwright flickwright_front)
endif()
