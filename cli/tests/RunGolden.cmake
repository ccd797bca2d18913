# Runs PROGRAM with the arguments ARGS (a list) and checks the run:
#   CODE       the exit status;
#   OUT_LINE   standard output is exactly this line and a line end;
#   OUT_REGEX  standard output matches this expression (empty: must be empty);
#   ERR_REGEX  standard error matches this expression (empty: must be empty).
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(
  COMMAND "${PROGRAM}" ${ARGS}
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)

set(problems "")
if(NOT code STREQUAL CODE)
  string(APPEND problems "exit status ${code}, expected ${CODE}\n")
endif()
if(DEFINED OUT_LINE)
  if(NOT out STREQUAL "${OUT_LINE}\n")
    string(APPEND problems "standard output [${out}], expected [${OUT_LINE}\\n]\n")
  endif()
elseif(OUT_REGEX STREQUAL "")
  if(NOT out STREQUAL "")
    string(APPEND problems "standard output [${out}], expected nothing\n")
  endif()
elseif(NOT out MATCHES "${OUT_REGEX}")
  string(APPEND problems "standard output [${out}] does not match [${OUT_REGEX}]\n")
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
