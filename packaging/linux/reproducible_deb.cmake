# Makes the Debian package the same bytes for the same commit, in any folder,
# at any time, under any user, umask, locale or time zone. CPack runs it
# twice (CPACK_PRE_BUILD_SCRIPTS, CPACK_POST_BUILD_SCRIPTS):
#   before packing: the record of how the package was built (commit, its
#     time, the Debian package versions of the tools) goes into the staged
#     tree as /usr/share/doc/flickwright/buildinfo_ARCH.gz, so that it is
#     counted in the package's md5sums and size;
#   after packing: the package is packed anew by dpkg-deb, which Debian's
#     own packages are made with: entries sorted, owned by root, every time
#     the commit's (SOURCE_DATE_EPOCH), modes 644 and 755. CPack's own
#     archives take the modes of the folders and of the archive's members
#     from the umask (under umask 077 the package would install
#     /usr/lib/flickwright/ that only root can enter), and the time of
#     packing where SOURCE_DATE_EPOCH is not set.
# CPACK_FW_SOURCE_DIR is the source tree, CPACK_FW_TOOLCHAIN the packages
# whose versions are recorded.

function(fw_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command} failed (${status}):\n${out}")
  endif()
endfunction()

set(buildinfo ${CPACK_FW_SOURCE_DIR}/packaging/buildinfo.sh)
execute_process(COMMAND ${buildinfo} epoch OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE status ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${error}")
endif()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)

if(NOT CPACK_PACKAGE_FILES)
  # The staged tree: the installed files under the packaging prefix.
  set(doc ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_DEBIAN_PACKAGE_NAME})
  if(NOT IS_DIRECTORY ${doc})
    message(FATAL_ERROR "the staged package has no ${doc}")
  endif()
  set(record ${CPACK_TOPLEVEL_DIRECTORY}/buildinfo_${arch})
  execute_process(COMMAND ${buildinfo} record
                  "${CPACK_DEBIAN_PACKAGE_NAME} ${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE} (${arch})"
                  ${CPACK_FW_TOOLCHAIN}
                  OUTPUT_FILE ${record} RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${error}")
  endif()
  # Compressed as Debian's tools compress documentation: without name or time.
  execute_process(COMMAND gzip -9n INPUT_FILE ${record} OUTPUT_FILE ${doc}/buildinfo_${arch}.gz RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of ${record} failed")
  endif()
  return()
endif()

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  fw_run(dpkg-deb --raw-extract ${deb} ${tree})
  fw_run(chmod -R u=rwX,go=rX ${tree})
  fw_run(find ${tree} -exec touch -h -d @${epoch} {} +)
  file(REMOVE ${deb})
  fw_run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} LC_ALL=C
         dpkg-deb --root-owner-group -Zxz --build ${tree} ${deb})
  file(REMOVE_RECURSE ${tree})
endforeach()
