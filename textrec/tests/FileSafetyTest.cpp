// What a slot does with files that are not plain record files, and with
// faults of the file system: FIFOs, devices, links, removed folders, full
// disks, huge inputs, programs started later.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "testsupport/FileSizeLimit.h"
#include "textrec/RuntimeError.h"
#include "textrec/SlotTable.h"

namespace orvanta::textrec {
namespace {

namespace fs = std::filesystem;

class FileSafety : public ::testing::Test {
 protected:
  testsupport::TempFolder folder;
};

// The kind of the failure of `act`, or no value when it did not fail.
std::optional<ErrorKind> failureOf(const std::function<void()>& act, std::string* detail = nullptr) {
  try {
    act();
  } catch (const RuntimeError& e) {
    if (detail != nullptr) *detail = e.detail();
    return e.kind();
  }
  return std::nullopt;
}

TEST_F(FileSafety, OnlyRegularFilesAreTakenAndNothingBlocks) {
  const std::string fifo = folder.pathOf("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Row {
    const char* name;
    std::function<void(SlotTable&)> open;
  };
  const std::vector<Row> rows = {
      {"a FIFO as input", [&](SlotTable& s) { s.openInput(2, fifo); }},
      {"a FIFO as output with no reader", [&](SlotTable& s) { s.openOutput(3, fifo); }},
      {"a FIFO as output with a reader",
       [&](SlotTable& s) {
         const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
         ASSERT_GE(reader, 0);
         const auto kind = failureOf([&] { s.openOutput(3, fifo); });
         ::close(reader);
         if (kind) throw RuntimeError(*kind, "");
       }},
      {"an endless device as input", [](SlotTable& s) { s.openInput(2, "/dev/zero"); }},
      {"a device as output", [](SlotTable& s) { s.openOutput(3, "/dev/null"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SlotTable slots;
    EXPECT_EQ(failureOf([&] { row.open(slots); }), ErrorKind::PathFileAccessError);
    EXPECT_FALSE(slots.isOpen(2) || slots.isOpen(3));
  }
}

// Whether process `child` ends within a fifth of a second.
bool endsSoon(pid_t child) {
  for (int i = 0; i < 20; ++i) {
    if (::waitpid(child, nullptr, WNOHANG) == child) return true;
    ::usleep(10000);
  }
  return false;
}

// Waits until process `child` sleeps (blocked in a system call).
void waitUntilBlocked(pid_t child) {
  const std::string stat = "/proc/" + std::to_string(child) + "/stat";
  for (int i = 0; i < 500; ++i) {
    std::ifstream file(stat);
    std::string line;
    std::getline(file, line);
    const std::size_t state = line.rfind(')');
    if (state != std::string::npos && state + 2 < line.size() && line[state + 2] == 'S') return;
    ::usleep(10000);
  }
}

TEST_F(FileSafety, AFIFOIsNeverOpenedSoItsOtherEndWaitsOn) {
  // Opening one end of a FIFO lets a process that waits to open the other
  // end go on: the slot must look at the file, not open it. A child waits
  // to open the other end; it is still waiting after the slot refused.
  if (!fs::exists("/proc/self/stat")) GTEST_SKIP() << "no /proc to see a process wait";
  struct Row {
    const char* name;
    int waitingEnd;  // how the child opens the FIFO
    std::function<void(SlotTable&, const std::string&)> open;
  };
  const std::vector<Row> rows = {
      {"input, with a writer waiting", O_WRONLY, [](SlotTable& s, const std::string& f) { s.openInput(2, f); }},
      {"output, with a reader waiting", O_RDONLY, [](SlotTable& s, const std::string& f) { s.openOutput(3, f); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string fifo = folder.pathOf(std::string("fifo-") + (row.waitingEnd == O_RDONLY ? "r" : "w"));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(::open(fifo.c_str(), row.waitingEnd) >= 0 ? 0 : 1);
    waitUntilBlocked(child);
    SlotTable slots;
    EXPECT_EQ(failureOf([&] { row.open(slots, fifo); }), ErrorKind::PathFileAccessError);
    EXPECT_FALSE(endsSoon(child)) << "the slot opened the FIFO";
    // Let the child go: open the end it waits for.
    const int other = ::open(fifo.c_str(), (row.waitingEnd == O_RDONLY ? O_WRONLY : O_RDONLY) | O_NONBLOCK);
    EXPECT_GE(other, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (other >= 0) ::close(other);
  }
}

TEST_F(FileSafety, AHugeInputIsReadInBlocksAndALongFieldFails) {
  // A gigabyte of NUL bytes that takes no disk: read whole, it would take a
  // gigabyte of memory.
  const std::string huge = folder.pathOf("huge.bin");
  const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
  ::close(fd);

  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  SlotTable slots;
  slots.openInput(2, huge);
  EXPECT_EQ(failureOf([&] { slots.readField(2); }), ErrorKind::OutOfStringSpace);
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes more at the peak";
}

TEST_F(FileSafety, AFieldOf64KiBIsReadAndOneCharacterMoreFailsWhereverItLies) {
  // The limit does not depend on how much of the file the reader holds: a
  // small file is read in one block, a large one field by field.
  constexpr std::size_t kLimit = 64 * 1024;
  struct Row {
    const char* name;
    std::size_t before;  // bytes of short fields in front of the long one
    std::size_t length;
    bool fits;
  };
  const std::vector<Row> rows = {
      {"64 KiB in a small file", 0, kLimit, true},
      {"one more in a small file", 0, kLimit + 1, false},
      {"64 KiB deep in a large file", 300000, kLimit, true},
      {"one more deep in a large file", 300000, kLimit + 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string text;
    for (std::size_t i = 0; i < row.before / 2; ++i) text += "1,";
    text += std::string(row.length, 'x') + " 7";
    const int fd = ::open(folder.pathOf("long.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    SlotTable slots;
    slots.openInput(2, folder.pathOf("long.txt"));
    std::vector<Value> values;
    slots.input(2, static_cast<int>(row.before / 2), values);
    if (row.fits) {
      EXPECT_EQ(slots.input(2, 2), (std::vector<Value>{std::string(row.length, 'x'), 7}));
    } else {
      EXPECT_EQ(failureOf([&] { slots.readField(2); }), ErrorKind::OutOfStringSpace);
      EXPECT_EQ(failureOf([&] { slots.readField(2); }), ErrorKind::OutOfStringSpace) << "the input ends there";
    }
  }
}

TEST_F(FileSafety, FieldsAcrossBlockBoundariesReadBackWhole) {
  // Enough records that fields, blanks and CR LF pairs fall on every offset
  // of the reader's blocks.
  constexpr int kRecords = 120000;
  {
    SlotTable slots;
    slots.openOutput(3, folder.pathOf("many.txt"));
    for (int i = 0; i < kRecords; ++i)
      slots.print(3, {{i, Separator::Zone}, {i % 7 == 0 ? Value("x") : Value(i * 0.5), Separator::LineEnd}});
  }
  SlotTable slots;
  slots.openInput(2, folder.pathOf("many.txt"));
  std::vector<Value> record;
  for (int i = 0; i < kRecords; ++i) {
    slots.input(2, 2, record);
    ASSERT_EQ(record[0], Value(i)) << "record " << i;
    ASSERT_EQ(record[1], i % 7 == 0 ? Value("x") : Value(i * 0.5)) << "record " << i;
  }
  EXPECT_EQ(failureOf([&] { slots.readField(2); }), ErrorKind::InputPastEndOfFile);
}

TEST_F(FileSafety, ALongFieldThatComesAfterTheOpenReadsBackWhole) {
  // The reader takes no more memory at the open than the file holds then;
  // a field that comes later through a pipe, or is appended to a small
  // file while it is open, is read whole, not cut at the first block.
  const std::string longField(50000, 'x');
  const std::string rest = longField + " 7\r\n";
  const auto write = [](int fd, const std::string& text) {
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  };
  struct Row {
    const char* name;
    std::function<void(SlotTable&)> open;
  };
  const std::string path = folder.pathOf("growing.txt");
  int pipeFds[2] = {-1, -1};
  const std::vector<Row> rows = {
      {"a file that grows while open",
       [&](SlotTable& s) {
         const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
         ASSERT_GE(fd, 0);
         write(fd, "1 ");
         s.openInput(2, path);
         write(fd, rest);
         ::close(fd);
       }},
      {"a pipe",
       [&](SlotTable& s) {
         ASSERT_EQ(::pipe(pipeFds), 0);
         write(pipeFds[1], "1 " + rest);
         ::close(pipeFds[1]);
         s.openInputDescriptor(2, "-", pipeFds[0]);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SlotTable slots;
    row.open(slots);
    EXPECT_EQ(slots.input(2, 3), (std::vector<Value>{1, longField, 7}));
    EXPECT_EQ(failureOf([&] { slots.readField(2); }), ErrorKind::InputPastEndOfFile);
  }
  ::close(pipeFds[0]);
}

TEST_F(FileSafety, AnOutputNameThatIsALinkIsNeverFollowed) {
  folder.write("precious.txt", "keep me\r\n");
  fs::create_symlink(folder.path() / "precious.txt", folder.path() / "DIRECT.OUT");
  fs::create_symlink(folder.path() / "elsewhere.txt", folder.path() / "dangling.out");

  for (const char* name : {"DIRECT.OUT", "dangling.out"}) {
    SCOPED_TRACE(name);
    SlotTable slots;
    std::string detail;
    EXPECT_EQ(failureOf([&] { slots.openOutput(3, folder.pathOf(name)); }, &detail),
              ErrorKind::PathFileAccessError);
    EXPECT_NE(detail.find("link"), std::string::npos) << detail;
  }
  EXPECT_EQ(folder.read("precious.txt"), "keep me\r\n");
  EXPECT_FALSE(fs::exists(folder.path() / "elsewhere.txt"));
  // Reading through a link is harmless and works.
  SlotTable slots;
  slots.openInput(2, folder.pathOf("DIRECT.OUT"));
  EXPECT_EQ(slots.readField(2), Value("keep"));
}

TEST_F(FileSafety, OutputWhoseFolderWasRemovedIsAFailureAtClose) {
  folder.folder("run");
  SlotTable slots;
  slots.openOutput(3, folder.pathOf("run/out.txt"));
  slots.print(3, {{45, Separator::LineEnd}});
  fs::remove_all(folder.path() / "run");
  std::string detail;
  EXPECT_EQ(failureOf([&] { slots.close(3); }, &detail), ErrorKind::PathFileAccessError);
  EXPECT_NE(detail.find("removed"), std::string::npos) << detail;
  EXPECT_FALSE(slots.isOpen(3));
}

TEST_F(FileSafety, AfterAFailedWriteTheSlotWritesNothingMore) {
  SlotTable slots;
  slots.openOutput(3, folder.pathOf("out.txt"));
  const std::string line(98, 'x');
  int printed = 0;
  testsupport::withFileSizeLimit(100 * 1000, [&] {
    // Print until a block write fails: the disk is full.
    const auto kind = failureOf([&] {
      for (; printed < 100000; ++printed) slots.print(3, {{line, Separator::LineEnd}});
    });
    EXPECT_EQ(kind, ErrorKind::PathFileAccessError);
  });
  ASSERT_LT(printed, 100000);
  const auto sizeAtFailure = fs::file_size(folder.path() / "out.txt");
  // Space is free again, but the slot writes no line after the gap.
  EXPECT_EQ(failureOf([&] { slots.print(3, {{"later", Separator::LineEnd}}); }), ErrorKind::PathFileAccessError);
  EXPECT_EQ(failureOf([&] { slots.flushAll(); }), std::nullopt) << "nothing pending to write";
  EXPECT_EQ(failureOf([&] { slots.close(3); }), ErrorKind::PathFileAccessError);
  EXPECT_EQ(fs::file_size(folder.path() / "out.txt"), sizeAtFailure);
  EXPECT_EQ(folder.read("out.txt").find("later"), std::string::npos);
}

TEST_F(FileSafety, AFullDiskAtCloseIsReported) {
  SlotTable slots;
  slots.openOutput(3, folder.pathOf("out.txt"));
  slots.print(3, {{"lost", Separator::LineEnd}});
  testsupport::withFileSizeLimit(2, [&] {
    std::string detail;
    EXPECT_EQ(failureOf([&] { slots.close(3); }, &detail), ErrorKind::PathFileAccessError);
    EXPECT_EQ(detail.rfind("slot #3, \"" + folder.pathOf("out.txt") + "\"", 0), 0u) << detail;
  });
  EXPECT_FALSE(slots.isOpen(3));
}

TEST_F(FileSafety, PendingLinesReachTheFileAtFlushWhileTheSlotStaysOpen) {
  SlotTable slots;
  slots.openOutput(3, folder.pathOf("DIRECT.OUT"));
  slots.print(3, {{"header", Separator::LineEnd}});
  EXPECT_EQ(folder.read("DIRECT.OUT"), "");
  slots.flushAll();
  EXPECT_EQ(folder.read("DIRECT.OUT"), "header\r\n");
  slots.print(3, {{45, Separator::LineEnd}});
  slots.flushAll();
  EXPECT_EQ(folder.read("DIRECT.OUT"), "header\r\n 45 \r\n");
  EXPECT_TRUE(slots.isOpen(3));
}

// The descriptor of this process that has `file` open, or -1.
int descriptorOf(const fs::path& file) {
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(entry.path(), ec) == file) return std::stoi(entry.path().filename().string());
  }
  return -1;
}

TEST_F(FileSafety, SlotFilesAreNotInheritedByProgramsStartedLater) {
  if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc to look at descriptors";
  folder.write("in.txt", "1 2 3");
  SlotTable slots;
  slots.openInput(2, folder.pathOf("in.txt"));
  slots.openOutput(3, folder.pathOf("out.txt"));
  for (const char* name : {"in.txt", "out.txt"}) {
    SCOPED_TRACE(name);
    const int fd = descriptorOf(folder.path() / name);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  }
}

TEST_F(FileSafety, BadNamesAndUnsearchableFolders) {
  SlotTable slots;
  const std::string withNul = folder.pathOf("in") + std::string("\0.txt", 5);
  folder.write("in", "cut here");
  EXPECT_EQ(failureOf([&] { slots.openInput(2, withNul); }), ErrorKind::BadFileNameOrNumber);
  EXPECT_EQ(failureOf([&] { slots.openOutput(3, withNul); }), ErrorKind::BadFileNameOrNumber);
  EXPECT_EQ(folder.read("in"), "cut here");

  // A folder the user may not search: the file may well be there, so it is
  // an access error, not "File not found". Root may search any folder, so
  // the check runs in a child that gives up root.
  fs::permissions(folder.path(), fs::perms::all, fs::perm_options::replace);
  folder.write("locked/in.txt", "1 2 3");
  fs::permissions(folder.path() / "locked", fs::perms::owner_all, fs::perm_options::replace);
  const std::string locked = folder.pathOf("locked/in.txt");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    SlotTable asUser;
    const auto kind = failureOf([&] { asUser.openInput(2, locked); });
    const auto outKind = failureOf([&] { asUser.openOutput(3, folder.pathOf("locked/out.txt")); });
    ::_exit(kind == ErrorKind::PathFileAccessError && outKind == ErrorKind::PathFileAccessError ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "an unsearchable folder was not an access error";
}

TEST_F(FileSafety, ADescriptorFileOfTheSlotsOwnKeepsWholeLinesAndItsRemovalIsReported) {
  // A temporary output file handed to a slot by its descriptor is the
  // slot's own file: a full disk leaves whole lines in it, and a file whose
  // folder went while it was open is no success.
  const std::string line(98, 'x');
  {
    const int fd = ::open(folder.pathOf("own.tmp").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    SlotTable slots;
    slots.openOutputDescriptor(3, "out.txt", fd, SlotTable::DescriptorFile::Own);
    testsupport::withFileSizeLimit(100 * 1000 + 50, [&] {
      const auto kind = failureOf([&] {
        for (int i = 0; i < 100000; ++i) slots.print(3, {{line, Separator::LineEnd}});
      });
      EXPECT_EQ(kind, ErrorKind::PathFileAccessError);
    });
    EXPECT_EQ(failureOf([&] { slots.close(3); }), ErrorKind::PathFileAccessError);
    ::close(fd);
    const auto size = fs::file_size(folder.path() / "own.tmp");
    EXPECT_GT(size, 0u);
    EXPECT_EQ(size % (line.size() + 2), 0u) << "the file ends inside a line";
  }
  folder.folder("run");
  const int fd = ::open(folder.pathOf("run/own.tmp").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  SlotTable slots;
  slots.openOutputDescriptor(3, "out.txt", fd, SlotTable::DescriptorFile::Own);
  slots.print(3, {{45, Separator::LineEnd}});
  fs::remove_all(folder.path() / "run");
  std::string detail;
  EXPECT_EQ(failureOf([&] { slots.close(3); }, &detail), ErrorKind::PathFileAccessError);
  EXPECT_NE(detail.find("removed"), std::string::npos) << detail;
  ::close(fd);
}

TEST_F(FileSafety, TheLinesLeftUnreadAreCountedAtCloseWhenAsked) {
  struct Row {
    const char* name;
    std::string content;
    int fieldsRead;
    std::uint64_t unread;
  };
  std::string manyLines;
  for (int i = 0; i < 100000; ++i) manyLines += "30 60 -30\r\n";
  const std::vector<Row> rows = {
      {"nothing after the last field", "1\r\n10 20 30\r\n", 4, 0},
      {"no line end at the end", "1\r\n10 20 30", 4, 0},
      {"empty lines and blanks are no unread lines", "1 2\r\n\r\n  \t\r\n\n", 2, 0},
      {"the rest of the line read last", "1 2 3 x\r\n", 3, 1},
      {"lines after it", "1\r\n2\r\n3\r\n\r\n4", 1, 3},
      {"lone LF and lone CR line ends", "1\nx\ny\rz", 1, 3},
      {"far more than one block of lines", "1\r\n" + manyLines, 1, 100000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    folder.write("in.txt", row.content);
    SlotTable slots;
    slots.openInput(2, folder.pathOf("in.txt"));
    slots.countUnreadLinesAtClose(2);
    for (int i = 0; i < row.fieldsRead; ++i) slots.readField(2);
    slots.close(2);
    EXPECT_EQ(slots.unreadLines(2), row.unread);
  }
  // Not asked: nothing is counted, and the count goes with a new open.
  folder.write("in.txt", "1\r\n2\r\n");
  SlotTable slots;
  slots.openInput(2, folder.pathOf("in.txt"));
  slots.close(2);
  EXPECT_EQ(slots.unreadLines(2), 0u);
}

TEST_F(FileSafety, DescriptorSlotsReadAndWriteAPipeAndLeaveItOpen) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  SlotTable slots;
  slots.openOutputDescriptor(3, "-", fds[1]);
  slots.print(3, {{2, Separator::LineEnd}});
  slots.print(3, {{45, Separator::Zone}, {"x", Separator::LineEnd}});
  slots.close(3);
  ASSERT_EQ(::write(fds[1], "7", 1), 1) << "the descriptor stays open";
  ::close(fds[1]);

  slots.openInputDescriptor(2, "-", fds[0]);
  EXPECT_EQ(slots.input(2, 4), (std::vector<Value>{2, 45, "x", 7}));
  EXPECT_EQ(failureOf([&] { slots.readField(2); }), ErrorKind::InputPastEndOfFile);
  slots.close(2);
  ::close(fds[0]);
}

}  // namespace
}  // namespace orvanta::textrec
