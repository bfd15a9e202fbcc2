# The Linux program: the window and its folder browser on the GTK toolkit.

# The artwork is compiled into the program, so that its folder holds only the
# program and its transcoder: the logo picture and its variant for dark
# themes, each drawn at every scale, and the icon (whose largest image the
# window shows).
set(FW_ARTWORK_SOURCES "")
# Each as file=symbol.
set(_fw_artwork "flickwright.ico=kIconIco" "logo.png=kLogoPng" "logo_dark.png=kLogoDarkPng")
foreach(_fw_percent 125 150 175 200)
  list(APPEND _fw_artwork "logo_${_fw_percent}.png=kLogo${_fw_percent}Png"
                          "logo_dark_${_fw_percent}.png=kLogoDark${_fw_percent}Png")
endforeach()
foreach(_fw_pair IN LISTS _fw_artwork)
  string(REPLACE "=" ";" _fw_art "${_fw_pair}")
  list(GET _fw_art 0 _fw_file)
  list(GET _fw_art 1 _fw_name)
  set(_fw_in ${PROJECT_SOURCE_DIR}/resources/${_fw_file})
  # A missing input would fail only the build, with make's bare "no rule".
  if(NOT EXISTS ${_fw_in})
    message(FATAL_ERROR "resources/${_fw_file} is missing: the program carries it (resources/make_artwork.py makes it)")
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
# A file taken from resources/ is missed at the next build's configure step.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources)

add_executable(flickwright
  main_gtk.cpp
  main_window_gtk.cpp
  folder_browser_gtk.cpp
  ${FW_ARTWORK_SOURCES}
)
target_link_libraries(flickwright PRIVATE flickwright_toolkit_gtk flickwright_window flickwright_transcoder flickwright_job)
target_include_directories(flickwright PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(flickwright PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The program is run from its folder together with its transcoder front.
add_dependencies(flickwright flickwright_front)
