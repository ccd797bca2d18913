# Run first by `cmake --install` when the desktop entries are installed:
# refuses, before any file is installed, a prefix that a desktop entry
# cannot name.
# - A control character: no desktop entry can hold it.
# - A %: the desktop entry standard writes it %% in Exec, but GLib (2.74)
#   looks for the program of Exec before it turns %% back into %, finds
#   none and loads no such entry, so the suite would be missing from the
#   desktop's menus.
# A relative prefix is taken from the folder cmake runs in, as the install
# itself takes it.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
foreach(code RANGE 1 31)
  string(ASCII ${code} control)
  string(FIND "${prefix}" "${control}" at)
  if(at GREATER -1)
    message(FATAL_ERROR "The prefix \"${prefix}\" holds a control character, which no desktop entry can "
                        "name. Nothing was installed: install to a prefix without one.")
  endif()
endforeach()
string(FIND "${prefix}" "%" at)
if(at GREATER -1)
  message(FATAL_ERROR "The prefix \"${prefix}\" holds a %: desktops built on GLib load no desktop entry whose "
                      "program's path holds one. Nothing was installed: install to a prefix without %.")
endif()
