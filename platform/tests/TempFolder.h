// A fresh folder under the system's temporary folder, removed with its
// contents at the end of a test, and helpers to fill it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvanta::platform::test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-platform-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    path_ = std::filesystem::canonical(pattern);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Creates a folder below this one, with its parents.
  std::filesystem::path folder(std::string_view relative) const {
    const std::filesystem::path made = path_ / relative;
    std::filesystem::create_directories(made);
    return made;
  }

  // Writes a file below this one, creating its folder; optionally marked
  // executable.
  std::filesystem::path file(std::string_view relative, std::string_view content = {},
                             bool executable = false) const {
    const std::filesystem::path made = path_ / relative;
    std::filesystem::create_directories(made.parent_path());
    std::ofstream(made, std::ios::binary) << content;
    if (executable) {
      std::filesystem::permissions(made,
                                   std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                       std::filesystem::perms::others_exec,
                                   std::filesystem::perm_options::add);
    }
    return made;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace orvanta::platform::test
