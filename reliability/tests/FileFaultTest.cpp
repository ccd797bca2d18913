// Faults of the file system under a conversion: a full disk, a folder that
// cannot be written, a folder removed while the output is open, an input
// file cut short or grown while it is open. Through the converter window
// and through orvanta-cli alike, each ends in a clear message, never in a
// short file reported as done; and what the output file holds is whole
// lines, as many as the message says.
//
// A full disk is a file-size limit (RLIMIT_FSIZE; the window tests ignore
// SIGXFSZ so that a write past it fails with EFBIG, orvanta-cli catches it
// itself), or /dev/full as standard output.
// A folder that cannot be written: as root, whom permission bits do not
// stop, it is made immutable, and orvanta-cli runs as the user nobody.
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Canvas.h"
#include "ConversionTestSupport.h"
#include "Form1.h"
#include "WindowTestSupport.h"
#include "platform/ScriptedPlatform.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TempFolder.h"
#include "textrec/RuntimeError.h"

namespace orvanta::reliability {
namespace {

namespace fs = std::filesystem;
using convert::zoneLine;
using platform::ScriptedPlatform;

const std::string kRecord = "30 60 -30\r\n";
const std::string kLine = zoneLine({"60", "30", "26", "316"});

std::string usgsFile(int count, int records) {
  std::string text = std::to_string(count) + "\r\n";
  for (int i = 0; i < records; ++i) text += kRecord;
  return text;
}

// The records of a fault-slip output file after its count line, when the
// file is whole lines of the one record line; else -1.
long wholeRecords(const std::string& output, int count) {
  // Built by appending: GCC 12 warns of an overlapping copy (-Wrestrict) that
  // cannot happen in `" " + std::to_string(count)` when optimizing.
  std::string first = " ";
  first += std::to_string(count);
  first += " \r\n";
  if (output.empty()) return 0;
  if (!output.starts_with(first)) return -1;
  const std::size_t rest = output.size() - first.size();
  if (rest % kLine.size() != 0) return -1;
  for (std::size_t at = first.size(); at < output.size(); at += kLine.size())
    if (output.compare(at, kLine.size(), kLine) != 0) return -1;
  return static_cast<long>(rest / kLine.size());
}

// A folder no one can create a file in for the life of this object:
// immutable for root, read-only for others. Empty when this process can
// make it neither.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const fs::path& folder) : folder_(folder) {
    if (::getuid() != 0) {
      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
      made_ = true;
      return;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      made_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) ::close(fd);
  }
  ~ReadOnlyFolder() {
    if (::getuid() != 0) {
      fs::permissions(folder_, fs::perms::owner_all);
      return;
    }
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) ::close(fd);
  }
  bool made() const { return made_; }

 private:
  fs::path folder_;
  bool made_ = false;
};

// ---- The converter window ---------------------------------------------------

class ConverterFaults : public testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    drive_.folder("Orvanta");
    platform_ = std::make_unique<ScriptedPlatform>(drive_.path(), "C:\\");
    window_ = std::make_unique<convert::Form1>(*platform_);
  }
  void choose(const char* name, std::initializer_list<std::string> answers = {}) {
    platform_->inputAnswers.insert(platform_->inputAnswers.end(), answers);
    window_->findChild<QAction*>(QString::fromLatin1(name))->trigger();
  }
  std::string read(const std::string& name) const { return drive_.read("Orvanta/" + name); }
  void write(const std::string& name, const std::string& bytes) const { drive_.write("Orvanta/" + name, bytes); }
  const std::vector<std::string>& canvas() const {
    return window_->findChild<convert::Canvas*>(QStringLiteral("canvas"))->lines();
  }
  // The run failed with a message of `kind`, said nothing of being done,
  // and left no file open.
  void expectFailedRun(ErrorKind kind, const char* about) {
    ASSERT_FALSE(platform_->reportedErrors.empty());
    EXPECT_EQ(platform_->reportedErrors[0].kind(), kind) << platform_->reportedErrors[0].what();
    EXPECT_NE(platform_->reportedErrors[0].detail().find(about), std::string::npos)
        << platform_->reportedErrors[0].detail();
    for (const auto& box : platform_->messageBoxes) EXPECT_NE(box.text, "Job is done! End?");
    for (const auto& line : canvas()) EXPECT_EQ(line.find("Done!"), std::string::npos) << line;
    EXPECT_EQ(openFilesBelow(drive_.path()), std::vector<std::string>{});
  }
  // What the message says the output file holds, in records after its
  // first line; -1 when it says the file is empty.
  long recordsSaid() const {
    const std::string& detail = platform_->reportedErrors[0].detail();
    if (detail.find("it is empty") != std::string::npos) return -1;
    const std::size_t at = detail.find("it holds ");
    if (at == std::string::npos) return -2;
    return std::stol(detail.substr(at + 9));
  }

  testsupport::TempFolder drive_;
  std::unique_ptr<ScriptedPlatform> platform_;
  std::unique_ptr<convert::Form1> window_;
};

TEST_F(ConverterFaults, AFullDiskStopsTheRunAndTheMessageSaysWhatTheFileHolds) {
  constexpr int kRecords = 40000;  // about 1.9 MB of output
  write("usgs.txt", usgsFile(kRecords, kRecords));
  choose("input1", {"usgs.txt"});
  choose("output1", {"slip.txt"});
  testsupport::withFileSizeLimit(300 * 1000, [&] { choose("run1"); });
  expectFailedRun(ErrorKind::PathFileAccessError, "\"slip.txt\"");
  EXPECT_EQ(platform_->reportedErrors.size(), 1u) << "one failure, one message";
  const long held = wholeRecords(read("slip.txt"), kRecords);
  EXPECT_GE(held, 0) << "the file ends inside a line";
  EXPECT_LT(held, kRecords);
  EXPECT_EQ(recordsSaid(), held) << platform_->reportedErrors[0].detail();
}

TEST_F(ConverterFaults, AFolderThatCannotBeWrittenIsRefusedAndNamed) {
  drive_.folder("Orvanta/locked");
  const ReadOnlyFolder locked(drive_.path() / "Orvanta/locked");
  if (!locked.made()) GTEST_SKIP() << "this file system cannot make a folder read-only for root";
  write("usgs.txt", usgsFile(3, 3));
  choose("input1", {"usgs.txt"});
  choose("output1", {"locked\\slip.txt"});
  ASSERT_EQ(platform_->reportedErrors.size(), 1u);
  EXPECT_EQ(platform_->reportedErrors[0].kind(), ErrorKind::PathFileAccessError);
  EXPECT_NE(platform_->reportedErrors[0].detail().find("\"locked\\slip.txt\""), std::string::npos);
  EXPECT_FALSE(fs::exists(drive_.path() / "Orvanta/locked/slip.txt"));
  choose("run1");
  expectFailedRun(ErrorKind::PathFileAccessError, "\"locked\\slip.txt\"");
  EXPECT_EQ(platform_->reportedErrors.size(), 2u);
  EXPECT_EQ(platform_->reportedErrors[1].kind(), ErrorKind::BadFileNameOrNumber) << "slot #3 is not open";
}

TEST_F(ConverterFaults, AFolderRemovedWhileTheOutputIsOpenIsNoSuccess) {
  write("usgs.txt", usgsFile(3, 3));
  drive_.folder("Orvanta/run");
  choose("input1", {"usgs.txt"});
  choose("output1", {"run\\slip.txt"});
  fs::remove_all(drive_.path() / "Orvanta/run");
  choose("run1");
  expectFailedRun(ErrorKind::PathFileAccessError, "removed");
}

TEST_F(ConverterFaults, AnInputCutShortWhileOpenEndsInInputPastEnd) {
  write("usgs.txt", usgsFile(3, 3));
  choose("input1", {"usgs.txt"});
  choose("output1", {"slip.txt"});
  fs::resize_file(drive_.path() / "Orvanta/usgs.txt", usgsFile(3, 1).size());
  choose("run1");
  expectFailedRun(ErrorKind::InputPastEndOfFile, "\"usgs.txt\"");
  EXPECT_EQ(read("slip.txt"), " 3 \r\n" + kLine);
  EXPECT_EQ(recordsSaid(), 1);
}

TEST_F(ConverterFaults, AnInputGrownWhileOpenIsReadAsItStandsWhenRead) {
  write("usgs.txt", usgsFile(3, 1));
  choose("input1", {"usgs.txt"});
  choose("output1", {"slip.txt"});
  write("usgs.txt", usgsFile(3, 3));  // the same file, rewritten longer
  choose("run1");
  EXPECT_TRUE(platform_->reportedErrors.empty());
  EXPECT_EQ(read("slip.txt"), " 3 \r\n" + kLine + kLine + kLine);
  ASSERT_FALSE(platform_->messageBoxes.empty());
  EXPECT_EQ(platform_->messageBoxes.back().text, "Job is done! End?");
}

// ---- orvanta-cli --------------------------------------------------------------

struct CliRun {
  int status = -1;
  std::string err;
};

// Runs orvanta-cli with `args`, standard input from `in` (or /dev/null),
// standard output to `out` (or a file of `folder`); `inChild` runs in the
// child before the program starts (limits, another user); `program` is the
// orvanta-cli binary to run.
CliRun runCli(const testsupport::TempFolder& folder, const std::vector<std::string>& args,
              const std::string& in = "/dev/null", const std::string& out = "",
              const std::function<void()>& inChild = {}, const std::function<void(pid_t)>& whileRunning = {},
              const std::string& program = ORVANTA_CLI) {
  const std::string errFile = folder.pathOf("cli-stderr.txt");
  const std::string outFile = out.empty() ? folder.pathOf("cli-stdout.txt") : out;
  const pid_t child = ::fork();
  if (child == 0) {
    const int i = ::open(in.c_str(), O_RDONLY);
    const int o = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int e = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (i < 0 || o < 0 || e < 0) ::_exit(120);
    if (inChild) inChild();
    ::dup2(i, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(121);
  }
  if (whileRunning) whileRunning(child);
  int status = 0;
  ::waitpid(child, &status, 0);
  CliRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.err = folder.read("cli-stderr.txt");
  return run;
}

class CliFaults : public testing::Test {
 protected:
  testsupport::TempFolder folder_;
};

// The files of a folder whose names start with a dot: an output's
// temporary file left behind.
std::vector<std::string> hiddenFiles(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".")) names.push_back(entry.path().filename().string());
  return names;
}

TEST_F(CliFaults, AFullDiskIsAFailureThatLeavesTheOutputAsItWasOrWholeLines) {
  // The output file takes its name only when the run succeeded: after a
  // full disk an existing file is as it was, and with --keep-partial it
  // holds the whole lines written before the failure. The file-size limit
  // kills no one: the program catches SIGXFSZ itself, so the child here
  // leaves the signal as it is.
  constexpr int kRecords = 40000;
  folder_.write("usgs.txt", usgsFile(kRecords, kRecords));
  struct Row {
    const char* name;
    bool keepPartial;
  };
  for (const Row row : {Row{"without --keep-partial", false}, Row{"with --keep-partial", true}}) {
    SCOPED_TRACE(row.name);
    folder_.write("slip.txt", "old\r\n");
    std::vector<std::string> args = {"usgs-to-slip", folder_.pathOf("usgs.txt"), folder_.pathOf("slip.txt")};
    if (row.keepPartial) args.push_back("--keep-partial");
    // The limit applies to the child's files only; its standard streams are
    // opened before it is set.
    const CliRun run = runCli(folder_, args, "/dev/null", "", [] {
      rlimit limited{};
      ::getrlimit(RLIMIT_FSIZE, &limited);
      limited.rlim_cur = 300 * 1000;
      ::setrlimit(RLIMIT_FSIZE, &limited);
    });
    EXPECT_EQ(run.status, 1) << "128 + 25 is SIGXFSZ: " << run.err;
    EXPECT_NE(run.err.find("Path/File access error"), std::string::npos) << run.err;
    EXPECT_EQ(hiddenFiles(folder_.path()), std::vector<std::string>{});
    if (!row.keepPartial) {
      EXPECT_EQ(folder_.read("slip.txt"), "old\r\n");
      continue;
    }
    const long held = wholeRecords(folder_.read("slip.txt"), kRecords);
    EXPECT_GT(held, 0) << "the file ends inside a line, or holds nothing";
    EXPECT_LT(held, kRecords);
  }
}

TEST_F(CliFaults, AFullDiskOnStandardOutputIsAFailure) {
  folder_.write("usgs.txt", usgsFile(3, 3));
  const CliRun run = runCli(folder_, {"usgs-to-slip", folder_.pathOf("usgs.txt"), "-"}, "/dev/null", "/dev/full");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("standard output"), std::string::npos) << run.err;
}

TEST_F(CliFaults, AFolderThatCannotBeWrittenIsRefused) {
  folder_.write("usgs.txt", usgsFile(3, 3));
  folder_.folder("locked");
  fs::permissions(folder_.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                                 fs::perms::group_read | fs::perms::group_exec |
                                                 fs::perms::others_read | fs::perms::others_exec);
  // The temporary folder is the tester's own; nobody must reach into it.
  fs::permissions(folder_.path(), fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
  fs::permissions(folder_.path() / "usgs.txt", fs::perms::others_read, fs::perm_options::add);
  // The build folder may be out of the other user's reach: a copy of the
  // program in the test's folder is not.
  const fs::path program = folder_.path() / "orvanta-cli";
  fs::copy_file(ORVANTA_CLI, program);
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  const CliRun run = runCli(
      folder_, {"usgs-to-slip", folder_.pathOf("usgs.txt"), folder_.pathOf("locked/slip.txt")}, "/dev/null", "",
      [] {
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(122);
      },
      {}, program.string());
  fs::permissions(folder_.path() / "locked", fs::perms::owner_all);
  if (run.status == 122) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("Path/File access error"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("locked/slip.txt"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(folder_.path() / "locked/slip.txt"));
  EXPECT_EQ(hiddenFiles(folder_.path() / "locked"), std::vector<std::string>{});
}

TEST_F(CliFaults, AFolderRemovedWhileTheOutputIsOpenIsAFailure) {
  // The records come through a pipe, so that the folder goes while the
  // output is open and the run waits for the rest.
  folder_.folder("run");
  // Closed on exec: the program must not hold the writing end itself, or it
  // would wait for the end of its input for ever.
  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  const std::string fifoIn = "/dev/fd/" + std::to_string(pipeFds[0]);
  const CliRun run = runCli(folder_, {"usgs-to-slip", "-", folder_.pathOf("run/slip.txt")}, fifoIn, "", {},
                            [&](pid_t) {
                              ::close(pipeFds[0]);
                              const std::string first = usgsFile(3, 1);
                              ASSERT_EQ(::write(pipeFds[1], first.data(), first.size()),
                                        static_cast<ssize_t>(first.size()));
                              // Wait until the output file (a temporary file until the
                              // run succeeds) is there, then remove its folder.
                              for (int i = 0; i < 500 && fs::is_empty(folder_.path() / "run"); ++i)
                                ::usleep(10000);
                              fs::remove_all(folder_.path() / "run");
                              const std::string rest = kRecord + kRecord;
                              ASSERT_EQ(::write(pipeFds[1], rest.data(), rest.size()),
                                        static_cast<ssize_t>(rest.size()));
                              ::close(pipeFds[1]);
                            });
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("removed"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(folder_.path() / "run"));
}

// Cut short or grown while the program runs: whenever the change lands,
// the run either converts every record of its count or fails with a
// message, and its output is whole lines.
TEST_F(CliFaults, AnInputChangedWhileOpenIsNeverAShortSuccess) {
  constexpr int kRecords = 100000;
  struct Row {
    const char* name;
    std::string before;
    std::string after;
  };
  const Row rows[] = {
      {"cut short", usgsFile(kRecords, kRecords), usgsFile(kRecords, 10)},
      {"grown", usgsFile(kRecords, 10), usgsFile(kRecords, kRecords)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    folder_.write("usgs.txt", row.before);
    const CliRun run =
        runCli(folder_, {"usgs-to-slip", "--keep-partial", folder_.pathOf("usgs.txt"), folder_.pathOf("slip.txt")},
               "/dev/null", "", {},
               [&](pid_t) {
                 ::usleep(20000);
                 // Rewritten in place: the open file changes under the reader.
                 const int fd = ::open(folder_.pathOf("usgs.txt").c_str(), O_WRONLY);
                 ASSERT_GE(fd, 0);
                 ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(row.after.size())), 0);
                 ASSERT_EQ(::pwrite(fd, row.after.data(), row.after.size(), 0), static_cast<ssize_t>(row.after.size()));
                 ::close(fd);
               });
    const long held = wholeRecords(folder_.read("slip.txt"), kRecords);
    EXPECT_GE(held, 0) << "the file ends inside a line";
    if (run.status == 0) {
      EXPECT_EQ(held, kRecords) << "a short file reported as success";
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find("Input past end of file"), std::string::npos) << run.err;
      EXPECT_LT(held, kRecords);
      EXPECT_GT(held, 0) << "--keep-partial keeps the records before the failure";
    }
  }
}

}  // namespace
}  // namespace orvanta::reliability
