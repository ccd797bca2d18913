# Runs a conversion of the real orvanta-cli binary in a fresh folder WORK and
# checks its result byte for byte:
#   ARGS       the arguments (a list joined by "|");
#   PIPE_ARGS  when given, a second run whose standard input is the first
#              run's standard output;
#   INPUT      the file on the first run's standard input;
#   RESULT     the file to check, relative to WORK; "stdout" for the last
#              run's standard output;
#   EXPECTED   the file RESULT must equal;
#   CODE       the exit status of the last run;
#   ERR_REGEX  what standard error matches (empty: must be empty).
string(REPLACE "|" ";" ARGS "${ARGS}")
string(REPLACE "|" ";" PIPE_ARGS "${PIPE_ARGS}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

set(commands COMMAND "${PROGRAM}" ${ARGS})
if(PIPE_ARGS)
  list(APPEND commands COMMAND "${PROGRAM}" ${PIPE_ARGS})
endif()
set(redirect)
if(INPUT)
  list(APPEND redirect INPUT_FILE "${INPUT}")
endif()
execute_process(${commands} ${redirect}
  WORKING_DIRECTORY "${WORK}"
  OUTPUT_FILE "${WORK}/stdout"
  ERROR_VARIABLE err
  RESULTS_VARIABLE codes)

set(problems "")
list(GET codes -1 code)
if(NOT code STREQUAL CODE)
  string(APPEND problems "exit status ${codes}, expected ${CODE}\n")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${RESULT}" "${EXPECTED}"
  RESULT_VARIABLE different)
if(different)
  string(APPEND problems "${RESULT} differs from ${EXPECTED}\n")
endif()
if(ERR_REGEX STREQUAL "")
  if(NOT err STREQUAL "")
    string(APPEND problems "standard error [${err}], expected nothing\n")
  endif()
elseif(NOT err MATCHES "${ERR_REGEX}")
  string(APPEND problems "standard error [${err}] does not match [${ERR_REGEX}]\n")
endif()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
