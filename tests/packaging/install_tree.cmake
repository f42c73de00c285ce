# Installs the build into a fresh folder and compares the files there with the list a package
# should hold, so that a file missing from the install rules, or one too many, shows here before
# it shows in a package. Where appstreamcli exists, the installed AppStream description and
# desktop entry are checked together (the description's launchable must name the entry).
#   -DBUILD_DIR=... -DPREFIX=... -DEXPECTED=a|b|... [-DAPPSTREAMCLI=...]
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
string(REPLACE "|" ";" expected "${EXPECTED}")
list(SORT expected)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " installed_lines "${installed}")
  string(REPLACE ";" "\n  " expected_lines "${expected}")
  message(FATAL_ERROR "installed:\n  ${installed_lines}\nexpected:\n  ${expected_lines}")
endif()
if(APPSTREAMCLI)
  execute_process(COMMAND "${APPSTREAMCLI}" validate-tree --no-net "${PREFIX}"
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate-tree ${PREFIX}:\n${out}")
  endif()
endif()
file(REMOVE_RECURSE "${PREFIX}")
