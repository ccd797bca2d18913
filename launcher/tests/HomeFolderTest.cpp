/*
 * Checks isRelativeFolder against a table of folder texts. Texts with a drive and a separator,
 * rooted texts and native absolute paths count as absolute. Parent, subfolder, drive-relative,
 * bare-drive and dot forms count as relative.
 */
#include <gtest/gtest.h>

#include "launcher/MenuTree.h"

namespace orvanta::launcher {
namespace {

// Which home directories mean another folder from every current directory.
TEST(HomeFolder, RelativeFoldersAreThoseJoinedToTheCurrentDirectory) {
  struct Row {
    const char* name;
    const char* folder;
    bool relative;
  };
  const Row rows[] = {
      {"DriveAndPath", "C:\\Orvanta", false},
      {"LowerCaseDrive", "d:\\suite", false},
      {"DriveRoot", "C:\\", false},
      {"DriveWithSlash", "C:/Orvanta", false},
      {"RootedOnCurrentDrive", "\\Orvanta", false},
      {"NativeAbsolute", "/home/user/Orvanta", false},
      {"Parent", "..", true},
      {"Subfolder", "suite", true},
      {"SubfolderPath", "suite\\demo", true},
      {"DriveRelative", "c:suite", true},
      {"DriveAlone", "C:", true},
      {"Dot", ".", true},
  };
  // The row's name is streamed into each failure so the failing case can be identified.
  for (const Row& row : rows) EXPECT_EQ(isRelativeFolder(row.folder), row.relative) << row.name;
}

}  // namespace
}  // namespace orvanta::launcher
