# Packs the portable zip: every file in one folder, in a fixed order, dated EPOCH, without the
# owner and the extra times that zip would otherwise take from the build machine. Run as
# cmake -P with:
#   ZIP      the zip program
#   FILES    the files, in the zip's order
#   SAMPLES  the sample recordings, after them in the folder's samples folder
#   FOLDER   the name of the folder that holds them in the zip
#   EPOCH    their time stamp
#   WORK     a folder of its own for the files it stages
#   OUTPUT   the .zip to write
cmake_minimum_required(VERSION 3.25)

set(staged ${WORK}/${FOLDER})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${staged}/samples)
set(members)
foreach(file IN LISTS FILES SAMPLES)
  get_filename_component(name ${file} NAME)
  if(file IN_LIST SAMPLES)
    set(name samples/${name})
  endif()
  file(COPY_FILE ${file} ${staged}/${name})
  file(CHMOD ${staged}/${name} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND members ${FOLDER}/${name})
endforeach()
execute_process(COMMAND touch -d @${EPOCH} ${staged} ${staged}/samples ${members}
                WORKING_DIRECTORY ${WORK} COMMAND_ERROR_IS_FATAL ANY)

set(unfinished ${OUTPUT}.part)
file(REMOVE ${unfinished})
# A zip holds local times: in UTC they are the same on every machine.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -X -D -q ${unfinished} ${members}
                WORKING_DIRECTORY ${WORK} COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${unfinished} ${OUTPUT})
