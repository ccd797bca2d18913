// Inputs by every name a user gives them, and the held-file rule.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "analysis/Faults.h"
#include "analysis/Files.h"
#include "analysis/PendingOutput.h"
#include "testsupport/TempFolder.h"
#include "textrec/RuntimeError.h"

namespace orvanta::analysis {
namespace {

using testsupport::TempFolder;

// A count line, then one record of four numbers per fault, so every way of naming the input below
// must yield 3 faults; the held-output test also reads the file back and compares it with this
// text to show it was left untouched.
constexpr std::string_view kThreeFaults =
    "3\n60 90 60 90\n45 0 45 0\n30 180 30 180\n";

// Standard input or output replaced by another descriptor for one test.
class Redirected {
 public:
  // The standard descriptor is duplicated before dup2 replaces it, so the destructor can put the
  // original back. The caller may close `fd` right after construction, because dup2 leaves the
  // standard number holding its own reference to the file.
  Redirected(int standard, int fd) : standard_(standard), saved_(::dup(standard)) { ::dup2(fd, standard); }
  // Restoring comes before closing the saved copy. Closing it first would leave nothing to restore
  // from.
  ~Redirected() {
    ::dup2(saved_, standard_);
    ::close(saved_);
  }

 private:
  int standard_;
  int saved_;
};

// Opens the input by the name exactly as given and counts the faults read, so each case is judged
// by the same single number.
std::size_t faultsIn(const std::string& name) {
  const InputFile input(name);
  return readFaults(input, std::nullopt, false).set.faults.size();
}

TEST(InputFile, ReadsEveryNameOfAnInput) {
  TempFolder folder;
  const std::string file = folder.write("slip.txt", kThreeFaults).string();
  struct Case {
    const char* what;
    std::function<std::size_t()> run;
  };
  const Case cases[] = {
      {"a regular file", [&] { return faultsIn(file); }},
      {"standard input as -",
       [&] {
         // Closing `fd` right away is fine: standard input now refers to the file on its own, and
         // the Redirected object puts the real one back when the lambda returns.
         const int fd = ::open(file.c_str(), O_RDONLY);
         const Redirected in(STDIN_FILENO, fd);
         ::close(fd);
         return faultsIn("-");
       }},
      {"standard input as /dev/stdin, a pipe",
       [&] {
         int fds[2];
         EXPECT_EQ(::pipe(fds), 0);
         // The writer runs on its own thread, as a real producer would. Closing the only write end
         // is what gives the reader its end of file.
         std::thread writer([&] {
           (void)!::write(fds[1], kThreeFaults.data(), kThreeFaults.size());
           ::close(fds[1]);
         });
         std::size_t n = 0;
         {
           // Scoped so standard input is restored before the read end is closed below.
           const Redirected in(STDIN_FILENO, fds[0]);
           n = faultsIn("/dev/stdin");
         }
         writer.join();
         ::close(fds[0]);
         return n;
       }},
      {"a named pipe, as <(...) gives",
       [&] {
         const std::string fifo = folder.pathOf("fifo");
         EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         std::thread writer([&] {
           // Opening a FIFO for writing blocks until a reader opens it, so this has to happen on
           // another thread; the open inside faultsIn is that reader.
           const int fd = ::open(fifo.c_str(), O_WRONLY);
           (void)!::write(fd, kThreeFaults.data(), kThreeFaults.size());
           ::close(fd);
         });
         const std::size_t n = faultsIn(fifo);
         writer.join();
         return n;
       }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), 3u) << c.what;
}

TEST(InputFile, RefusesWhatIsNoInputInTheUsersWords) {
  TempFolder folder;
  folder.folder("sub");
  struct Case {
    std::string name;
    ErrorKind kind;
    const char* words;
  };
  // A missing file, a folder and a character device are each refused with their own kind and a
  // message in the user's words.
  const Case cases[] = {
      {folder.pathOf("missing.txt"), ErrorKind::FileNotFound, "no input file"},
      {folder.pathOf("sub"), ErrorKind::PathFileAccessError, "is a folder"},
      {"/dev/zero", ErrorKind::PathFileAccessError, "is a device"},
  };
  for (const Case& c : cases) {
    try {
      InputFile input(c.name);
      ADD_FAILURE() << c.name << " was opened";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.kind(), c.kind) << c.name;
      EXPECT_NE(std::string(error.what()).find(c.words), std::string::npos) << error.what();
      EXPECT_EQ(std::string(error.what()).find("slot"), std::string::npos) << error.what();
    }
  }
}

TEST(HeldOutput, AnOutputThatIsAnInputIsRefusedAndTheInputKept) {
  TempFolder folder;
  const std::string file = folder.write("slip.txt", kThreeFaults).string();
  const std::string link = folder.pathOf("link.txt");
  // A hard link gives the same file a second name. The refusal below must therefore recognise the
  // file itself, not compare names, since `file`, `link` and the "./" spelling all name one file.
  ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
  const InputFile input(file);
  for (const std::string& output : {file, link, folder.pathOf("./slip.txt")}) {
    EXPECT_THROW(openOutput(output, {&input}), RuntimeError) << output;
  }
  // Standard output appended to the input.
  {
    // Standard output is pointed at the input, opened for appending, so "-" as an output names the
    // input too and must be refused.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
    const Redirected out(STDOUT_FILENO, fd);
    ::close(fd);
    EXPECT_THROW(openOutput("-", {&input}), RuntimeError);
  }
  // None of the refused attempts truncated or wrote to the input.
  EXPECT_EQ(folder.read("slip.txt"), kThreeFaults);
  // Another file is fine.
  const auto other = openOutput(folder.pathOf("other.txt"), {&input});
  EXPECT_GE(other->descriptor(), 0);
}

// An output long enough, and written slowly enough, that the write-back
// thread syncs it several times while it is written: it arrives whole,
// under its name only after the commit, replacing the file there before.
TEST(PendingOutput, ALongOutputSyncedWhileWrittenArrivesWhole) {
  TempFolder folder;
  const std::string name = folder.write("out.txt", "the old output\n").string();
  std::string expected;
  {
    // Written through its descriptor and made visible only by commit(); the enclosing scope ends
    // it after the commit.
    PendingOutput output(name);
    std::string block;
    for (int i = 0; i < 40; ++i) {
      block.clear();
      for (int line = 0; line < 4096; ++line) {
        block += std::to_string(i * 4096 + line);
        block.append(40, ' ');
        block += '\n';
      }
      ASSERT_EQ(::write(output.descriptor(), block.data(), block.size()), static_cast<ssize_t>(block.size()));
      expected += block;
      // 40 blocks of about 190 KiB over 200 ms: a sync of the thread
      // meets writes before and after it.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      // Halfway through, after 21 blocks, the name still shows the old file: nothing pending is
      // visible before the commit.
      if (i == 20) {
        EXPECT_EQ(folder.read("out.txt"), "the old output\n");
      }
    }
    output.commit();
  }
  // Each line is its number, 40 spaces and a newline. That is 163840 lines of 41 bytes plus 808090
  // digits, 7525530 bytes in all, which is more than 7 MiB (7340032).
  EXPECT_GT(expected.size(), std::size_t{7} << 20);
  EXPECT_EQ(folder.read("out.txt"), expected);
}

}  // namespace
}  // namespace orvanta::analysis
