# Runs a bash script that calls the real orvanta-cli the way a Unix user
# does (redirections, pipes, FIFOs, limits, closed streams) in a fresh
# folder WORK, and checks what it left:
#   SCRIPT     the script file; it finds the program in $CLI, the
#              converter's fixtures in $DATA and these tests' own in
#              $TESTDATA;
#   CODE       the script's exit status;
#   OUT_REGEX  what its standard output matches (empty: must be empty);
#   ERR_REGEX  what its standard error matches (empty: must be empty);
#   EXPECT     "file=expected" pairs joined by "|": each file, relative to
#              WORK, equals the expected one (relative to WORK or absolute);
#   ABSENT     files joined by "|" that must not exist.
# No hidden file (an output's temporary file) may be left in WORK.
string(REPLACE "|" ";" EXPECT "${EXPECT}")
string(REPLACE "|" ";" ABSENT "${ABSENT}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(ENV{CLI} "${PROGRAM}")
set(ENV{DATA} "${DATA}")
set(ENV{TESTDATA} "${TESTDATA}")
execute_process(COMMAND bash "${SCRIPT}"
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)

set(problems "")
if(NOT code STREQUAL CODE)
  string(APPEND problems "exit status ${code}, expected ${CODE}\n")
endif()
foreach(stream IN ITEMS out err)
  string(TOUPPER "${stream}_REGEX" regexName)
  set(regex "${${regexName}}")
  set(text "${${stream}}")
  if(regex STREQUAL "")
    if(NOT text STREQUAL "")
      string(APPEND problems "standard ${stream} [${text}], expected nothing\n")
    endif()
  elseif(NOT text MATCHES "${regex}")
    string(APPEND problems "standard ${stream} [${text}] does not match [${regex}]\n")
  endif()
endforeach()
foreach(pair IN LISTS EXPECT)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 result)
  list(GET pair 1 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${result}" "${expected}"
    WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE different)
  if(different)
    string(APPEND problems "${result} differs from ${expected}\n")
  endif()
endforeach()
foreach(name IN LISTS ABSENT)
  if(EXISTS "${WORK}/${name}")
    string(APPEND problems "${name} exists\n")
  endif()
endforeach()
file(GLOB hidden "${WORK}/.*")
if(hidden)
  string(APPEND problems "left behind: ${hidden}\n")
endif()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
