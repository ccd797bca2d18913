// Helpers shared by the textrec tests: a temporary folder and a readable
// form of field values in failure messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <ostream>
#include <string>

#include "textrec/Number.h"
#include "textrec/Value.h"

namespace orvanta::textrec {

// How gtest shows a field value: empty, a number in its print form, or a
// quoted text.
inline void PrintTo(const Value& value, std::ostream* os) {
  if (value.isEmpty())
    *os << "(empty)";
  else if (value.isNumber())
    *os << "number [" << printForm(value.number()) << "]";
  else
    *os << "text \"" << value.text() << "\"";
}

}  // namespace orvanta::textrec

namespace orvanta::textrec::testing {

// A folder of its own under the system's temporary folder for one test,
// removed with everything in it afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("textrec-test-" + std::to_string(random()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The native path of `name` in the folder, as text for the slot table.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

  void write(const std::string& name, const std::string& bytes) const {
    std::FILE* f = std::fopen(file(name).c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }

  std::string read(const std::string& name) const {
    std::string bytes;
    std::FILE* f = std::fopen(file(name).c_str(), "rb");
    if (f == nullptr) {
      ADD_FAILURE() << "cannot read " << name;
      return bytes;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    std::fclose(f);
    return bytes;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace orvanta::textrec::testing
