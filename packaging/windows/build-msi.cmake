# Builds the Windows installer from vantrel.wxs with wixl, then adds with msibuild what wixl
# cannot author. Run as cmake -P with:
#   WIXL, MSIBUILD, FAKETIME  the tools
#   VERSION                   the version the package installs
#   PROGRAMS                  vantrel.exe and vantrel-convert.exe
#   LICENSE, README, ICON     the licence text, the README and the programs' icon
#   SAMPLES                   the sample recordings
#   EPOCH                     the time stamp of every file and of the package
#   WORK                      a folder of its own for the files it stages
#   OUTPUT                    the .msi to write
#
# The same inputs give the same bytes: the files are staged with EPOCH as their time, which the
# cabinet keeps; the package is written while the clock stands at EPOCH, since wixl dates it
# with the clock; and the product and package codes, which wixl would draw at random, are
# derived from what the package holds.
cmake_minimum_required(VERSION 3.25)

# The package's identity, the same in every version: Windows finds the version to replace by it.
set(upgrade_code 1CE9D4E4-6250-4AE4-B2E2-58AAECC6339C)
# The summary's platform and language. wixl's Word Count, 2, stays: compressed files with long
# names, and its bit 3 clear, so that a per-machine install asks for elevation.
set(template "x64;1033")
# HKMU, the registry root of the install's context (HKLM for all users, HKCU for one), is -1
# in MSI; wixl 0.101 writes its own number for it.
set(msi_hkmu -1)
set(wixl_hkmu 4)
# MSI's standard places for the two actions in the execute sequence.
set(remove_environment_sequence 3300)
set(write_environment_sequence 5200)
# The condition on each component that puts the folder on PATH: the per-machine install sets
# ALLUSERS to 1, the per-user one empties it. An uninstall takes either away: Windows does not
# test the condition again then, but Wine does, and keeps ALLUSERS at 2.
set(machine_path_condition "(ADDTOPATH AND ALLUSERS) OR REMOVE~=\"ALL\"")
set(user_path_condition "(ADDTOPATH AND NOT ALLUSERS) OR REMOVE~=\"ALL\"")
# The properties that a per-machine install run by a user passes on to the elevated part: the
# upgrade's own, which wixl lists, and the two a user may set.
set(secure_properties "WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;ADDTOPATH;INSTALLDIR")
# VersionMaxInclusive (512) with MigrateFeatures (1): MSI compares three fields of a version
# alone, so 1.0.0.2 must replace 1.0.0.1 although it counts as the same version. The row's
# attributes are part of its key, so the row wixl writes is replaced whole.
set(upgrade_attributes 513)

set(source ${CMAKE_CURRENT_LIST_DIR})
set(staged ${WORK}/files)
file(REMOVE_RECURSE ${staged})
file(MAKE_DIRECTORY ${staged})
foreach(program IN LISTS PROGRAMS)
  get_filename_component(name ${program} NAME)
  file(COPY_FILE ${program} ${staged}/${name})
endforeach()
file(COPY_FILE ${LICENSE} ${staged}/LICENSE.txt)
file(COPY_FILE ${README} ${staged}/README.txt)
file(COPY_FILE ${ICON} ${staged}/vantrel.ico)
set(sample_names)
foreach(sample IN LISTS SAMPLES)
  get_filename_component(name ${sample} NAME)
  file(COPY_FILE ${sample} ${staged}/${name})
  list(APPEND sample_names ${name})
endforeach()
file(GLOB staged_files ${staged}/*)
execute_process(COMMAND touch -d @${EPOCH} ${staged_files} COMMAND_ERROR_IS_FATAL ANY)

# What the package holds, in a fixed order, and its installed size: the icon stays in the
# package, the rest goes to the disk.
set(content "${VERSION}")
set(installed_bytes 0)
foreach(name IN ITEMS vantrel.exe vantrel-convert.exe LICENSE.txt README.txt ${sample_names})
  file(SIZE ${staged}/${name} bytes)
  math(EXPR installed_bytes "${installed_bytes} + ${bytes}")
endforeach()
math(EXPR installed_kilobytes "(${installed_bytes} + 1023) / 1024")
foreach(file IN ITEMS ${staged}/vantrel.exe ${staged}/vantrel-convert.exe ${staged}/LICENSE.txt
                      ${staged}/README.txt ${staged}/vantrel.ico ${source}/vantrel.wxs
                      ${source}/environment.idt)
  file(SHA256 ${file} hash)
  string(APPEND content ";${hash}")
endforeach()
foreach(name IN LISTS sample_names)
  file(SHA256 ${staged}/${name} hash)
  string(APPEND content ";${hash}")
endforeach()
string(UUID product_code NAMESPACE ${upgrade_code} NAME "product;${content}" TYPE SHA1 UPPER)
string(UUID package_code NAMESPACE ${upgrade_code} NAME "package;${content}" TYPE SHA1 UPPER)

# string(TIMESTAMP) reads SOURCE_DATE_EPOCH in place of the clock.
set(ENV{SOURCE_DATE_EPOCH} ${EPOCH})
string(TIMESTAMP clock "%Y-%m-%d %H:%M:%S" UTC)
unset(ENV{SOURCE_DATE_EPOCH})

set(unfinished ${OUTPUT}.part)
file(REMOVE ${unfinished})
# wixl finds the files named in vantrel.wxs in the folder it runs in.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${FAKETIME} -f "${clock}"
          ${WIXL} --arch x64 -D Version=${VERSION} -D UpgradeCode=${upgrade_code}
          -D ProductCode=${product_code} -D Size=${installed_kilobytes}
          -o ${unfinished} ${source}/vantrel.wxs
  WORKING_DIRECTORY ${staged} COMMAND_ERROR_IS_FATAL ANY)

# msibuild imports a table from the file's own name in its folder.
file(COPY_FILE ${source}/environment.idt ${WORK}/Environment.idt)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${FAKETIME} -f "${clock}"
          ${MSIBUILD} ${unfinished}
          -i ${WORK}/Environment.idt
          -q "UPDATE `Registry` SET `Root` = ${msi_hkmu} WHERE `Root` = ${wixl_hkmu}"
          -q "UPDATE `Component` SET `Condition` = '${machine_path_condition}' WHERE `Component` = 'MachinePath'"
          -q "UPDATE `Component` SET `Condition` = '${user_path_condition}' WHERE `Component` = 'UserPath'"
          -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', ${remove_environment_sequence})"
          -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', ${write_environment_sequence})"
          -q "UPDATE `Property` SET `Value` = '${secure_properties}' WHERE `Property` = 'SecureCustomProperties'"
          -q "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'"
          -q "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('{${upgrade_code}}', '${VERSION}', ${upgrade_attributes}, 'WIX_UPGRADE_DETECTED')"
          # The summary last: msibuild takes no option after it.
          -s Vantrel Vantrel "${template}" {${package_code}}
  COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${unfinished} ${OUTPUT})
