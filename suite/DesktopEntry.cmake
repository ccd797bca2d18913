# Writes one desktop entry of the installed suite; run by `cmake --install`
# with the ORVANTA_ENTRY_* variables set, so that the paths in it are those
# of the prefix actually installed to.
set(prefix "${CMAKE_INSTALL_PREFIX}")
if(prefix MATCHES "[\"`$\\\\\n]")
  message(FATAL_ERROR "The desktop entries cannot name a prefix with quotes, dollars or backslashes: ${prefix}")
endif()
set(suite "${prefix}/${ORVANTA_SUITE_DIR}")
set(exec "\"${prefix}/${ORVANTA_ENTRY_PROGRAM}\"")
set(workdir "")
if(NOT ORVANTA_ENTRY_WORKDIR STREQUAL "")
  # Drive C: is the prefix, so that c:\Orvanta is the installed suite.
  set(exec "env \"ORVANTA_DRIVE_C=${prefix}\" ${exec}")
  set(workdir "Path=${suite}/${ORVANTA_ENTRY_WORKDIR}\n")
  string(REPLACE "/./" "/" workdir "${workdir}")
  string(REGEX REPLACE "/\\.\n$" "\n" workdir "${workdir}")
endif()
set(file "$ENV{DESTDIR}${prefix}/share/applications/${ORVANTA_ENTRY_ID}.desktop")
message(STATUS "Installing: ${file}")
file(WRITE "${file}" "[Desktop Entry]
Type=Application
Name=${ORVANTA_ENTRY_NAME}
GenericName=${ORVANTA_ENTRY_GENERIC}
Comment=${ORVANTA_ENTRY_COMMENT}
Exec=${exec}
${workdir}Icon=${prefix}/share/icons/hicolor/scalable/apps/${ORVANTA_ENTRY_ID}.svg
Terminal=false
Categories=Education;Geology;
")
