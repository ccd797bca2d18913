// The user's suite folder, laid out from the installed suite.
//
// The installed suite (PREFIX/lib/orvanta) is read-only and shared by every
// user of the machine. Each user works in a suite folder of their own, the
// launcher's home directory C:\Orvanta: ~/Orvanta, or
// $ORVANTA_DRIVE_C/Orvanta when ORVANTA_DRIVE_C names another folder for
// drive C:. The `orvanta` command lays it out from the installed tree:
// - each folder of the installed suite is made;
// - each program (an executable file) is linked to its installed file, so
//   that a newer install reaches every user at once; a link that points to
//   another install is pointed at this one;
// - each other file (the demo data, the introduction) is copied once, so
//   that the user may change it;
// - nothing the user made is ever replaced: a file or folder where a link
//   or copy would go is left as it is.
// No Qt: the command runs before any window.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvanta::suite {

// The environment variable that names the folder standing for drive C:.
inline constexpr const char* kDriveCVariable = "ORVANTA_DRIVE_C";
// The suite folder's name on drive C:.
inline constexpr const char* kSuiteFolderName = "Orvanta";

// The user's suite folder for `driveC` (ORVANTA_DRIVE_C, may be empty) and
// `home` (HOME), made absolute against `startFolder`. Empty when neither is
// set.
std::filesystem::path suiteFolder(const std::string& driveC, const std::string& home,
                                  const std::filesystem::path& startFolder);

// What one lay-out did.
struct LayOut {
  bool made = false;            // the suite folder itself was made
  int folders = 0;              // folders made below it
  int links = 0;                // programs linked
  int relinked = 0;             // links pointed at this install again
  int copies = 0;               // files copied
  std::vector<std::filesystem::path> kept;  // user files where a program link would go
};

// Lays out `suite` from the installed suite `installed` (absolute). Throws
// std::filesystem::filesystem_error when a folder, link or copy cannot be
// made.
LayOut layOut(const std::filesystem::path& installed, const std::filesystem::path& suite);

// One line on what `done` did in `suite`, or "" when it did nothing.
std::string report(const LayOut& done, const std::filesystem::path& suite);

}  // namespace orvanta::suite
