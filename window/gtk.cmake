# The Linux program: the toolkit on GTK 3, the window and its pickers.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)

add_library(flickwright_gtk STATIC
  ${PROJECT_SOURCE_DIR}/toolkit/gtk/application_gtk.cpp
  ${PROJECT_SOURCE_DIR}/toolkit/gtk/button_gtk.cpp
  ${PROJECT_SOURCE_DIR}/toolkit/gtk/edit_gtk.cpp
  ${PROJECT_SOURCE_DIR}/toolkit/gtk/form_gtk.cpp
  ${PROJECT_SOURCE_DIR}/toolkit/gtk/group_box_gtk.cpp
  ${PROJECT_SOURCE_DIR}/toolkit/gtk/progress_bar_gtk.cpp
  ${PROJECT_SOURCE_DIR}/toolkit/gtk/radio_group_gtk.cpp
  ${PROJECT_SOURCE_DIR}/toolkit/gtk/timer_gtk.cpp
)
target_link_libraries(flickwright_gtk PUBLIC flickwright_core PkgConfig::GTK3)

# The artwork is compiled into the program, so that its folder holds only the
# program and its transcoder: the logo picture and the icon (whose largest
# image the window shows). Either is optional while it does not exist.
set(FW_ARTWORK_SOURCES "")
foreach(_fw_art "logo.png;kLogoPng" "flickwright.ico;kIconIco")
  list(GET _fw_art 0 _fw_file)
  list(GET _fw_art 1 _fw_name)
  set(_fw_in "")
  if(EXISTS ${PROJECT_SOURCE_DIR}/resources/${_fw_file})
    set(_fw_in ${PROJECT_SOURCE_DIR}/resources/${_fw_file})
  endif()
  set(_fw_out ${CMAKE_BINARY_DIR}/generated/flickwright_${_fw_name}.cpp)
  add_custom_command(
    OUTPUT ${_fw_out}
    COMMAND ${CMAKE_COMMAND} -DIN=${_fw_in} -DOUT=${_fw_out} -DNAME=${_fw_name}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/embed_file.cmake
    DEPENDS ${_fw_in} ${CMAKE_CURRENT_SOURCE_DIR}/embed_file.cmake
    COMMENT "Embedding resources/${_fw_file}"
    VERBATIM)
  list(APPEND FW_ARTWORK_SOURCES ${_fw_out})
endforeach()
# Artwork added later is picked up by the next configure.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources)

add_executable(flickwright
  main_gtk.cpp
  main_window_gtk.cpp
  pickers_gtk.cpp
  ${FW_ARTWORK_SOURCES}
)
target_link_libraries(flickwright PRIVATE flickwright_gtk flickwright_layout flickwright_platform flickwright_core)
target_include_directories(flickwright PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(flickwright PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The program is run from its folder together with its transcoder front.
if(TARGET flickwright_front)
  add_dependencies(flickwright flickwright_front)
endif()
