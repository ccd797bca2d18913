// What the failure tests of the real windows share: one QApplication, the
// files of a drive as bytes, and the descriptors the process holds open.
#pragma once

#include <QApplication>
#include <QByteArray>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testsupport/TempFolder.h"
#include "testsupport/TestApplication.h"

namespace orvanta::reliability {

inline void ensureApplication() {
  testsupport::ensureApplication<QApplication>("reliability_tests");
}

// Every regular file below `folder` with its bytes, by its path below it.
inline std::map<std::string, std::string> filesBelow(const testsupport::TempFolder& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
    if (entry.is_regular_file()) {
      const std::string relative = std::filesystem::relative(entry.path(), folder.path()).string();
      files[relative] = folder.read(relative);
    }
  return files;
}

// The files below `folder` that this process holds open: a slot left open
// shows here.
inline std::vector<std::string> openFilesBelow(const std::filesystem::path& folder) {
  std::vector<std::string> open;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const auto target = std::filesystem::read_symlink(entry.path(), ec);
    if (!ec && target.string().starts_with(folder.string() + "/")) open.push_back(target.string());
  }
  return open;
}

}  // namespace orvanta::reliability
