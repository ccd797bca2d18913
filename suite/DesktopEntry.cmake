# Writes one desktop entry of the installed suite; run by `cmake --install`
# with the ORVANTA_ENTRY_* variables set, so that the command it names is
# the one of the prefix actually installed to.
#
# Exec is the only key that holds a path. It names `orvanta` in the prefix
# as one quoted argument, in the form the freedesktop.org desktop entry standard
# makes unambiguous for any text: \ " ` $ escaped with a backslash for the
# quoting, then every backslash doubled for the string value. A prefix with
# a % or a control character never comes here: InstallPrefixCheck.cmake
# refused it before anything was installed. No `env VAR=...` precedes it:
# `orvanta` itself sets what the program needs. A relative prefix is made
# absolute, as the entry is read from anywhere.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")

set(quoted "${prefix}/bin/orvanta")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
set(exec "\"${quoted}\"")
if(NOT ORVANTA_ENTRY_ARGUMENT STREQUAL "")
  string(APPEND exec " ${ORVANTA_ENTRY_ARGUMENT}")
endif()

set(staged "${ORVANTA_ENTRY_STAGING}/${ORVANTA_ENTRY_ID}.desktop")
file(WRITE "${staged}" "[Desktop Entry]
Type=Application
Name=${ORVANTA_ENTRY_NAME}
GenericName=${ORVANTA_ENTRY_GENERIC}
Comment=${ORVANTA_ENTRY_COMMENT}
Exec=${exec}
Icon=${ORVANTA_ENTRY_ID}
StartupWMClass=${ORVANTA_ENTRY_WMCLASS}
Terminal=false
Categories=Education;Geology;
")
# Installed like any other file: below DESTDIR, and listed in
# install_manifest.txt.
file(INSTALL DESTINATION "${prefix}/share/applications" TYPE FILE FILES "${staged}")
