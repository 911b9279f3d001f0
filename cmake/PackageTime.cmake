# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): the time every file in the package
# gets, SOURCE_DATE_EPOCH, is the time of the commit the source tree is at unless it is set.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(bd_time "")
  find_program(bd_git git)
  if(bd_git AND EXISTS "${CPACK_BD_SOURCE_DIR}/.git")
    execute_process(COMMAND ${bd_git} -C "${CPACK_BD_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE bd_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT bd_time MATCHES "^[0-9]+$")
    # No commit to go by (a tarball): the time the changelog's last entry was written.
    file(TIMESTAMP "${CPACK_BD_SOURCE_DIR}/packaging/linux/changelog" bd_time "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${bd_time}")
endif()
