#include "SuiteFolder.h"

#include "textrec/RuntimeError.h"

#include <system_error>

namespace orvanta::suite {

namespace fs = std::filesystem;

namespace {

bool isProgram(const fs::directory_entry& entry) {
  const fs::perms perms = entry.status().permissions();
  return (perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
}

// Whether anything, even a dangling link, is at `path`.
bool occupied(const fs::path& path) { return fs::symlink_status(path).type() != fs::file_type::not_found; }

std::string count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

fs::path suiteFolder(const std::string& driveC, const std::string& home, const fs::path& startFolder) {
  const std::string& drive = driveC.empty() ? home : driveC;
  if (drive.empty()) return {};
  return (startFolder / drive / kSuiteFolderName).lexically_normal();
}

LayOut layOut(const fs::path& installed, const fs::path& suite) {
  LayOut done;
  done.made = fs::create_directories(suite);
  for (auto it = fs::recursive_directory_iterator(installed); it != fs::recursive_directory_iterator(); ++it) {
    const fs::directory_entry& entry = *it;
    const fs::path relative = entry.path().lexically_relative(installed);
    const fs::path mine = suite / relative;
    if (entry.is_directory()) {
      if (!occupied(mine) && fs::create_directory(mine)) ++done.folders;
      continue;
    }
    if (!entry.is_regular_file()) continue;
    if (!isProgram(entry)) {
      if (!occupied(mine)) {
        fs::copy_file(entry.path(), mine);
        // The user's copy is the user's to change.
        fs::permissions(mine, fs::perms::owner_write, fs::perm_options::add);
        ++done.copies;
      }
      continue;
    }
    if (!occupied(mine)) {
      fs::create_symlink(entry.path(), mine);
      ++done.links;
    } else if (fs::is_symlink(fs::symlink_status(mine))) {
      if (fs::read_symlink(mine) != entry.path()) {
        fs::remove(mine);
        fs::create_symlink(entry.path(), mine);
        ++done.relinked;
      }
    } else {
      done.kept.push_back(mine);
    }
  }
  return done;
}

std::string report(const LayOut& done, const fs::path& suite) {
  std::vector<std::string> parts;
  if (done.links > 0) parts.push_back(count(done.links, "program linked", "programs linked"));
  if (done.relinked > 0) parts.push_back(count(done.relinked, "program link renewed", "program links renewed"));
  if (done.copies > 0) parts.push_back(count(done.copies, "file copied", "files copied"));
  if (done.folders > 0) parts.push_back(count(done.folders, "folder made", "folders made"));
  if (!done.kept.empty())
    parts.push_back(count(static_cast<int>(done.kept.size()), "file of yours kept where a program link would go",
                          "files of yours kept where program links would go"));
  if (parts.empty() && !done.made) return {};
  std::string line = std::string(done.made ? "orvanta: made your suite folder " : "orvanta: updated your suite folder ") +
                     quotedText(suite.string());
  for (std::size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? ": " : ", ") + parts[i];
  return line;
}

}  // namespace orvanta::suite
