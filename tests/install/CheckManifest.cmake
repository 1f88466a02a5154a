# Installs the build under a scratch prefix and checks that install_manifest.txt lists exactly the
# files that are there, so that removing what it lists removes the whole install (the launcher too).
# usage: cmake -DBUILD=<build folder> -DWORK=<scratch folder> -P CheckManifest.cmake
cmake_policy(SET CMP0057 NEW) # IN_LIST
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
unset(ENV{DESTDIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

file(STRINGS ${BUILD}/install_manifest.txt listed ENCODING UTF-8)
file(GLOB_RECURSE present LIST_DIRECTORIES false ${prefix}/*)
list(SORT listed)
list(SORT present)
if(NOT listed STREQUAL present)
  set(unlisted ${present})
  list(REMOVE_ITEM unlisted ${listed})
  set(missing ${listed})
  list(REMOVE_ITEM missing ${present})
  message(FATAL_ERROR "installed but not in the manifest: ${unlisted}\nin the manifest but not installed: ${missing}")
endif()
if(NOT "${prefix}/share/applications/jp.hedmarsk.tavrel.desktop" IN_LIST listed)
  message(FATAL_ERROR "the manifest lacks the launcher: ${listed}")
endif()

# What an uninstall does: remove every listed file. Nothing may be left but empty folders.
file(REMOVE ${listed})
file(GLOB_RECURSE left LIST_DIRECTORIES false ${prefix}/*)
if(left)
  message(FATAL_ERROR "left after removing the listed files: ${left}")
endif()
file(REMOVE_RECURSE ${WORK})
