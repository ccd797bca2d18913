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
# Checks that a stream matches REGEX, or is empty when REGEX is empty.
function(check_stream label text regex)
  if(regex STREQUAL "")
    if(NOT text STREQUAL "")
      string(APPEND problems "${label} [${text}], expected nothing\n")
    endif()
  elseif(NOT text MATCHES "${regex}")
    string(APPEND problems "${label} [${text}] does not match [${regex}]\n")
  endif()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

if(DEFINED OUT_LINE)
  if(NOT out STREQUAL "${OUT_LINE}\n")
    string(APPEND problems "standard output [${out}], expected [${OUT_LINE}\\n]\n")
  endif()
else()
  check_stream("standard output" "${out}" "${OUT_REGEX}")
endif()
check_stream("standard error" "${err}" "${ERR_REGEX}")
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
