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

# The artwork is compiled into the program, so the folder holds only the
# program and its transcoder. The logo is optional until it exists.
set(FW_LOGO_PNG "")
foreach(_fw_candidate logo.png Logo.png flickwright_logo.png)
  if(NOT FW_LOGO_PNG AND EXISTS ${PROJECT_SOURCE_DIR}/resources/${_fw_candidate})
    set(FW_LOGO_PNG ${PROJECT_SOURCE_DIR}/resources/${_fw_candidate})
  endif()
endforeach()
set(FW_LOGO_CPP ${CMAKE_BINARY_DIR}/generated/flickwright_logo.cpp)
add_custom_command(
  OUTPUT ${FW_LOGO_CPP}
  COMMAND ${CMAKE_COMMAND} -DIN=${FW_LOGO_PNG} -DOUT=${FW_LOGO_CPP}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/embed_png.cmake
  DEPENDS ${FW_LOGO_PNG} ${CMAKE_CURRENT_SOURCE_DIR}/embed_png.cmake
  COMMENT "Embedding the logo picture"
  VERBATIM)
# A logo added later is picked up by the next configure.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources)

add_executable(flickwright
  main_gtk.cpp
  main_window_gtk.cpp
  pickers_gtk.cpp
  ${FW_LOGO_CPP}
)
target_link_libraries(flickwright PRIVATE flickwright_gtk flickwright_layout flickwright_platform flickwright_core)
target_include_directories(flickwright PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(flickwright PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The program is run from its folder together with its transcoder front.
if(TARGET flickwright_front)
  add_dependencies(flickwright flickwright_front)
endif()
