# Fails when a core includes what a core must not: Qt, the suite's readers
# (suitefiles), textrec (files, slots, the converter's errors). The cores
# take plain values: orientation/, stress/ and the stereonet's core/.
# Run as: cmake -DSOURCE=<top of the tree> -P CheckCoreIncludes.cmake
set(problems "")
foreach(folder orientation stress/include stress/src stereonet/core)
  file(GLOB_RECURSE files "${SOURCE}/${folder}/*.h" "${SOURCE}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(line MATCHES "[<\"](Q[A-Za-z]*|Qt[A-Za-z]*/[^>\"]*|suitefiles/[^>\"]*|textrec/[^>\"]*)[>\"]")
        string(APPEND problems "${file}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "cores that include Qt, a reader or textrec:\n${problems}")
endif()
