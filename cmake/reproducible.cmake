# Two Windows builds of one commit give the same bytes: every time stamp that the programs, the
# installer and the zip carry is VANTREL_SOURCE_DATE_EPOCH, which is SOURCE_DATE_EPOCH when it is
# set and otherwise the last commit's time.

# Where neither is known, as in a tree without git: the earliest time a zip file can hold.
set(VANTREL_EARLIEST_ZIP_TIME 315532800)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(VANTREL_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE VANTREL_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
  endif()
endif()
if(NOT VANTREL_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(STATUS "No commit time: the Windows files are dated ${VANTREL_EARLIEST_ZIP_TIME}")
  set(VANTREL_SOURCE_DATE_EPOCH ${VANTREL_EARLIEST_ZIP_TIME})
endif()

# __DATE__ and __TIME__ would make each build differ.
add_compile_options(-Wdate-time)

# mingw's ld writes SOURCE_DATE_EPOCH as the PE header's time stamp. The launcher is part of the
# link command, so a new commit time relinks the programs, as a clean build would link them.
function(vantrel_link_reproducibly)
  set_target_properties(${ARGN} PROPERTIES RULE_LAUNCH_LINK
                        "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${VANTREL_SOURCE_DATE_EPOCH}")
endfunction()
