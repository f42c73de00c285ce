# Runs one program as a packager's check would and compares what it says.
#   -DCOMMAND=program|arg|...   the command line, '|' between words
#   -DEXPECT_CODE=N             its exit status
#   -DEXPECT_LINE=TEXT          standard output is this one line; or
#   -DEXPECT_OUT_HAS=TEXT       a piece of it
#   -DEXPECT_ERR_HAS=TEXT       a piece of standard error; without it, standard error is empty
#   -DOUTPUT_FILE=PATH          standard output goes there instead (e.g. /dev/full)
#   -DNO_DISPLAY=ON             no X or Wayland display, and Qt told to use X: a program that
#                               opened a window would fail
string(REPLACE "|" ";" command "${COMMAND}")
if(NO_DISPLAY)
  unset(ENV{DISPLAY})
  unset(ENV{WAYLAND_DISPLAY})
  set(ENV{QT_QPA_PLATFORM} xcb)
endif()
if(OUTPUT_FILE)
  execute_process(COMMAND ${command} RESULT_VARIABLE code OUTPUT_FILE "${OUTPUT_FILE}"
    ERROR_VARIABLE err)
  set(out "")
else()
  execute_process(COMMAND ${command} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()
set(failures "")
if(NOT code STREQUAL EXPECT_CODE)
  string(APPEND failures "exit status ${code}, expected ${EXPECT_CODE}\n")
endif()
if(DEFINED EXPECT_LINE AND NOT out STREQUAL "${EXPECT_LINE}\n")
  string(APPEND failures "standard output is not the line '${EXPECT_LINE}'\n")
endif()
if(DEFINED EXPECT_OUT_HAS)
  string(FIND "${out}" "${EXPECT_OUT_HAS}" at)
  if(at EQUAL -1)
    string(APPEND failures "standard output lacks '${EXPECT_OUT_HAS}'\n")
  endif()
endif()
if(DEFINED EXPECT_ERR_HAS)
  string(FIND "${err}" "${EXPECT_ERR_HAS}" at)
  if(at EQUAL -1)
    string(APPEND failures "standard error lacks '${EXPECT_ERR_HAS}'\n")
  endif()
elseif(NOT err STREQUAL "")
  string(APPEND failures "standard error is not empty\n")
endif()
if(failures)
  message(FATAL_ERROR "${command}:\n${failures}--- standard output:\n${out}--- standard error:\n${err}")
endif()
