// The user's suite folder, laid out from the installed suite.
//
// The installed suite (PREFIX/lib/orvanta) is read-only and shared by every
// user of the machine. Each user works in a suite folder of their own, the
// launcher's home directory C:\Orvanta: ~/Orvanta, or
// $ORVANTA_DRIVE_C/Orvanta when ORVANTA_DRIVE_C names another folder for
// drive C:. The `orvanta` command lays it out from the installed tree:
// - each folder of the installed suite is made;
// - each program (an executable file) is linked to its installed file, so
//   that a newer install reaches every user at once; a link that points
//   into another install of the suite (PREFIX/lib/orvanta/<the program>,
//   even one since removed) is pointed at this one;
// - each other file (the demo data, the introduction) is copied once, so
//   that the user may change it: under a temporary name, renamed when
//   whole, so that a full disk leaves no short copy behind;
// - nothing the user made is ever replaced: a file, folder or link of the
//   user's own where a link or copy would go is left as it is;
// - starts that race one another (a double-click) share the work: each
//   link and copy is made by one of them, and none fails because another
//   was first.
// No Qt: the command runs before any window.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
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
  std::vector<std::filesystem::path> kept;  // the user's files or links where a program link would go
};

// Lays out `suite` from the installed suite `installed` (absolute). Throws
// std::filesystem::filesystem_error when a folder, link or copy cannot be
// made.
LayOut layOut(const std::filesystem::path& installed, const std::filesystem::path& suite);

// The environment `environment` ("NAME=value" items) as a program started
// by `orvanta` in another folder gets it: HOME and ORVANTA_DRIVE_C, which
// name drive C:, made absolute against `startFolder` (an empty
// ORVANTA_DRIVE_C dropped), and ORVANTA_WINDOW_STYLE set to `style` unless
// `style` is empty.
std::vector<std::string> programEnvironment(const std::vector<std::string>& environment, std::string_view style,
                                            const std::filesystem::path& startFolder);

// One line on what `done` did in `suite`, or "" when it did nothing.
std::string report(const LayOut& done, const std::filesystem::path& suite);

}  // namespace orvanta::suite
