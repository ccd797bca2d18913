// A fresh folder under the system's temporary folder for one test, removed
// with everything in it afterwards, and helpers to fill and read it.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvanta::testsupport {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-test-XXXXXX").string();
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

  // The native path of `relative` in the folder, as text.
  std::string pathOf(std::string_view relative) const { return (path_ / relative).string(); }

  // Creates a folder below this one, with its parents.
  std::filesystem::path folder(std::string_view relative) const {
    const std::filesystem::path made = path_ / relative;
    std::filesystem::create_directories(made);
    return made;
  }

  // Writes a file below this one byte for byte, creating its folder;
  // optionally marked executable.
  std::filesystem::path write(std::string_view relative, std::string_view bytes = {},
                              bool executable = false) const {
    const std::filesystem::path made = path_ / relative;
    std::filesystem::create_directories(made.parent_path());
    std::FILE* f = std::fopen(made.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + made.string());
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written) throw std::runtime_error("cannot write " + made.string());
    if (executable) {
      using std::filesystem::perms;
      std::filesystem::permissions(made, perms::owner_exec | perms::group_exec | perms::others_exec,
                                   std::filesystem::perm_options::add);
    }
    return made;
  }

  // The bytes of a file below this one.
  std::string read(std::string_view relative) const {
    const std::filesystem::path file = path_ / relative;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) throw std::runtime_error("cannot read " + file.string());
    std::string bytes;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    std::fclose(f);
    return bytes;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace orvanta::testsupport
