# cmake -DTOOL=... -DDIR=... -DVERSION=... -DSOURCE_DIR=... -DNAMES=a;b;... -P WriteDataStamp.cmake
# The data folder's DataStamp.txt (world/data_stamp.h), rewritten only when it changes. Its build
# time is SOURCE_DATE_EPOCH when set, else the time of the commit the tree is at, so that two
# builds of one commit stamp their data alike.
set(built "$ENV{SOURCE_DATE_EPOCH}")
if(built STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS ${SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE built OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
if(NOT built MATCHES "^[0-9]+$")
  set(built 0)
endif()
set(temp ${DIR}/.DataStamp.txt.new)
execute_process(COMMAND ${TOOL} data-stamp --dir ${DIR} --version ${VERSION} --built ${built} --out ${temp} ${NAMES}
                RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${temp})
  message(FATAL_ERROR "data-stamp failed")
endif()
file(COPY_FILE ${temp} ${DIR}/DataStamp.txt ONLY_IF_DIFFERENT)
file(REMOVE ${temp})
