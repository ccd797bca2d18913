// The slot table: opening, closing and the failures of file slots.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "textrec/RuntimeError.h"
#include "textrec/SlotTable.h"

namespace orvanta::textrec {
namespace {

namespace fs = std::filesystem;

// Fixture giving each test a temporary folder through testsupport::TempFolder, whose pathOf, write
// and read name, seed and inspect the files the slots open.
class Slots : public ::testing::Test {
 protected:
  testsupport::TempFolder folder;
};

// close and closeAll on a slot that was never opened must not throw, and the slot stays closed.
TEST_F(Slots, ClosingASlotNeverOpenedDoesNothing) {
  SlotTable slots;
  EXPECT_FALSE(slots.isOpen(2));
  slots.close(2);
  slots.closeAll();
  EXPECT_FALSE(slots.isOpen(2));
}

// Opening for output truncates the file at once, so its earlier content is gone even though no
// statement was printed before close.
TEST_F(Slots, OpenForOutputEmptiesAFileEvenWithNothingPrinted) {
  folder.write("old.txt", "60 30 26 316\r\n");
  SlotTable slots;
  slots.openOutput(3, folder.pathOf("old.txt"));
  EXPECT_TRUE(slots.isOpen(3));
  slots.close(3);
  EXPECT_FALSE(slots.isOpen(3));
  EXPECT_EQ(folder.read("old.txt"), "");
}

// Each ending runs inside its own block, so the table is destroyed before the file is read; the
// third ending does nothing and relies on destruction alone to get " 45 \r\n" into the file.
TEST_F(Slots, OutputReachesItsFileOnCloseCloseAllAndDestruction) {
  const std::vector<std::pair<const char*, std::function<void(SlotTable&)>>> endings = {
      {"close", [](SlotTable& s) { s.close(3); }},
      {"close all", [](SlotTable& s) { s.closeAll(); }},
      {"end of the table", [](SlotTable&) {}},
  };
  for (const auto& [name, end] : endings) {
    SCOPED_TRACE(name);
    {
      SlotTable slots;
      slots.openOutput(3, folder.pathOf("out.txt"));
      slots.print(3, {{45, Separator::LineEnd}});
      end(slots);
    }
    EXPECT_EQ(folder.read("out.txt"), " 45 \r\n");
  }
}

// After close, slot 3 reopens on another file at column 0: the zone item "x" is followed by 13
// blanks to reach column 14, while a.txt keeps "abc" without a line end because its statement
// ended adjacent.
TEST_F(Slots, AClosedSlotOpensAgainWithAFreshColumnAndPosition) {
  folder.write("in.txt", "1 2");
  SlotTable slots;
  slots.openOutput(3, folder.pathOf("a.txt"));
  slots.print(3, {{"abc", Separator::Adjacent}});
  slots.close(3);
  slots.openOutput(3, folder.pathOf("b.txt"));
  slots.print(3, {{"x", Separator::Zone}, {"y", Separator::LineEnd}});
  slots.openInput(2, folder.pathOf("in.txt"));
  EXPECT_EQ(slots.readField(2), Value(1));
  slots.close(2);
  // Reopening input slot 2 starts again from the beginning of the file, so the first field is 1
  // both times.
  slots.openInput(2, folder.pathOf("in.txt"));
  EXPECT_EQ(slots.readField(2), Value(1));
  slots.closeAll();
  EXPECT_EQ(folder.read("a.txt"), "abc");
  EXPECT_EQ(folder.read("b.txt"), "x" + std::string(13, ' ') + "y\r\n");
}

TEST_F(Slots, PathsGoThroughTheResolverAndMessagesKeepTheProgramsName) {
  folder.write("in.txt", "7");
  const fs::path base = folder.path();
  SlotTable slots([base](const std::string& path) {
    // A stand-in for the platform: C:\data\ is the temporary folder.
    const std::string prefix = "C:\\data\\";
    return path.rfind(prefix, 0) == 0 ? base / path.substr(prefix.size()) : fs::path(path);
  });
  slots.openInput(2, "C:\\data\\in.txt");
  EXPECT_EQ(slots.readField(2), Value(7));
  try {
    slots.openInput(3, "C:\\data\\missing.txt");
    ADD_FAILURE() << "a missing file opened";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::FileNotFound);
    // The detail names the path as the program spelt it, not the resolved one; rfind with position
    // 0 returning 0 means the expected text is a prefix.
    EXPECT_EQ(e.detail().rfind("slot #3, \"C:\\data\\missing.txt\"", 0), 0u) << e.detail();
  }
}

// What slot 3 printed must be readable by an input slot opened on the same file while slot 3 is
// still open; openInput here does not refuse a file another slot writes.
TEST_F(Slots, AFileOpenForOutputIsSeenWholeByAnInputSlot) {
  SlotTable slots;
  slots.openOutput(3, folder.pathOf("log.txt"));
  slots.print(3, {{1, Separator::Zone}, {2, Separator::LineEnd}});
  slots.openInput(2, folder.pathOf("log.txt"));
  EXPECT_EQ(slots.input(2, 2), (std::vector<Value>{1, 2}));
}

// One failure scenario: act drives a fresh table into a RuntimeError, kind is the expected
// ErrorKind, and detailStart must begin the error's detail.
struct FailureCase {
  const char* name;
  std::function<void(SlotTable&, const testsupport::TempFolder&)> act;
  ErrorKind kind;
  std::string detailStart;  // empty: not checked
};

TEST_F(Slots, FailuresNameTheirKindTheSlotAndTheFile) {
  folder.write("in.txt", "1 2 3");
  folder.write("out.txt", "");
  fs::create_directory(folder.path() / "sub");
  const auto file = [this](const char* name) { return folder.pathOf(name); };
  // Builds the expected detail prefix, e.g. slot 2 and "none.txt" give slot #2, followed by the
  // folder's path to none.txt in double quotes.
  const auto quoted = [&](int slot, const char* name) {
    return "slot #" + std::to_string(slot) + ", \"" + file(name) + "\"";
  };
  using T = const testsupport::TempFolder&;
  const std::vector<FailureCase> cases = {
      {"input of a missing file", [](SlotTable& s, T f) { s.openInput(2, f.pathOf("none.txt")); },
       ErrorKind::FileNotFound, quoted(2, "none.txt")},
      {"input in a missing folder", [](SlotTable& s, T f) { s.openInput(2, f.pathOf("none/in.txt")); },
       ErrorKind::PathNotFound, quoted(2, "none/in.txt")},
      {"input of a folder", [](SlotTable& s, T f) { s.openInput(2, f.pathOf("sub")); },
       ErrorKind::PathFileAccessError, quoted(2, "sub")},
      {"output in a missing folder", [](SlotTable& s, T f) { s.openOutput(3, f.pathOf("none/out.txt")); },
       ErrorKind::PathNotFound, quoted(3, "none/out.txt")},
      {"output on a folder", [](SlotTable& s, T f) { s.openOutput(3, f.pathOf("sub")); },
       ErrorKind::PathFileAccessError, quoted(3, "sub")},
      {"output on a folder named with a trailing separator",
       [](SlotTable& s, T f) { s.openOutput(3, f.pathOf("sub/")); }, ErrorKind::PathFileAccessError,
       quoted(3, "sub/")},
      {"no file name", [](SlotTable& s, T) { s.openOutput(3, ""); }, ErrorKind::BadFileNameOrNumber,
       "slot #3"},
      {"input on a slot already open",
       [](SlotTable& s, T f) {
         // The second open is the one that fails, so the detail names in.txt, the file being
         // opened, not the file the slot already holds.
         s.openOutput(2, f.pathOf("out.txt"));
         s.openInput(2, f.pathOf("in.txt"));
       },
       ErrorKind::FileAlreadyOpen, quoted(2, "in.txt")},
      {"output on a slot already open",
       [](SlotTable& s, T f) {
         s.openInput(3, f.pathOf("in.txt"));
         s.openOutput(3, f.pathOf("out.txt"));
       },
       ErrorKind::FileAlreadyOpen, quoted(3, "out.txt")},
      {"output on a file another slot reads",
       [](SlotTable& s, T f) {
         s.openInput(2, f.pathOf("in.txt"));
         s.openOutput(3, f.pathOf("in.txt"));
       },
       ErrorKind::FileAlreadyOpen, quoted(3, "in.txt")},
      {"output on a file another slot writes",
       [](SlotTable& s, T f) {
         s.openOutput(3, f.pathOf("out.txt"));
         s.openOutput(4, f.pathOf("out.txt"));
       },
       ErrorKind::FileAlreadyOpen, quoted(4, "out.txt")},
      {"output on a file another slot reads, spelt another way",
       [](SlotTable& s, T f) {
         // The second path reaches in.txt through sub/.., so the conflict is found by the file
         // named, not by comparing strings, yet the detail keeps the spelling given.
         s.openInput(2, f.pathOf("in.txt"));
         s.openOutput(3, f.pathOf("sub/../in.txt"));
       },
       ErrorKind::FileAlreadyOpen, quoted(3, "sub/../in.txt")},
      {"a file another slot writes, checked before reading it",
       [](SlotTable& s, T f) {
         // requireNotHeld checks a path without opening any slot; it fails for a file slot 3 holds
         // for output, and the detail carries slot 2 even though slot 2 is never opened.
         s.openOutput(3, f.pathOf("out.txt"));
         s.requireNotHeld(2, f.pathOf("sub/../out.txt"));
       },
       ErrorKind::FileAlreadyOpen, quoted(2, "sub/../out.txt")},
      {"slot 0", [](SlotTable& s, T f) { s.openInput(0, f.pathOf("in.txt")); }, ErrorKind::BadFileNameOrNumber,
       "slot #0"},
      {"slot 256", [](SlotTable& s, T f) { s.openOutput(256, f.pathOf("out.txt")); },
       ErrorKind::BadFileNameOrNumber, "slot #256"},
      {"closing slot -1", [](SlotTable& s, T) { s.close(-1); }, ErrorKind::BadFileNameOrNumber, "slot #-1"},
      {"print to a closed slot", [](SlotTable& s, T) { s.print(3, {{45, Separator::LineEnd}}); },
       ErrorKind::BadFileNameOrNumber, "slot #3"},
      {"print to an input slot",
       [](SlotTable& s, T f) {
         // Printing to a slot opened for input fails with BadFileMode even for an empty statement.
         s.openInput(3, f.pathOf("in.txt"));
         s.print(3, {});
       },
       ErrorKind::BadFileMode, quoted(3, "in.txt")},
      {"input from a closed slot", [](SlotTable& s, T) { s.input(2, 1); }, ErrorKind::BadFileNameOrNumber,
       "slot #2"},
      {"input of no fields from a closed slot", [](SlotTable& s, T) { s.input(2, 0); },
       ErrorKind::BadFileNameOrNumber, "slot #2"},
      {"input from an output slot",
       [](SlotTable& s, T f) {
         s.openOutput(2, f.pathOf("out.txt"));
         s.readField(2);
       },
       ErrorKind::BadFileMode, quoted(2, "out.txt")},
  };
  // Each case gets a fresh table, so slots opened by an earlier case cannot change its outcome; a
  // case that ends without a RuntimeError is reported as a failure.
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    SlotTable slots;
    try {
      c.act(slots, folder);
      ADD_FAILURE() << "no failure";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), c.kind) << e.what();
      // Only a prefix is compared, so details may add text after the slot and path; an empty
      // detailStart always matches.
      EXPECT_EQ(e.detail().rfind(c.detailStart, 0), 0u) << e.detail();
    }
  }
}

// The refused open must fail before any truncation: in.txt keeps its content and slot 2 still
// reads all four fields from it afterwards.
TEST_F(Slots, AFailedOpenForOutputLeavesTheFileAsItWas) {
  folder.write("in.txt", "3 10 20 30\r\n");
  SlotTable slots;
  slots.openInput(2, folder.pathOf("in.txt"));
  EXPECT_THROW(slots.openOutput(3, folder.pathOf("in.txt")), RuntimeError);
  EXPECT_FALSE(slots.isOpen(3));
  EXPECT_EQ(folder.read("in.txt"), "3 10 20 30\r\n");
  EXPECT_EQ(slots.input(2, 4), (std::vector<Value>{3, 10, 20, 30}));

  // Nor does an open for output on the slot that already holds the file.
  EXPECT_THROW(slots.openOutput(2, folder.pathOf("in.txt")), RuntimeError);
  // Closing every slot, the input slot among them, must not alter in.txt either.
  slots.closeAll();
  EXPECT_EQ(folder.read("in.txt"), "3 10 20 30\r\n");
}

// The test gathers whatever unwritable files this system lets it make and needs at least one of
// them to run.
TEST_F(Slots, AFileThatCannotBeWrittenIsAnAccessError) {
  std::vector<std::string> unwritable;
  // A read-only file; a user who may write it anyway (root) cannot test it.
  folder.write("locked.txt", "keep");
  fs::permissions(folder.path() / "locked.txt",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Opening with "ab" appends and so leaves the content as it was; if this user can still write
  // the read-only file, that file is left out of the cases.
  if (std::FILE* probe = std::fopen(folder.pathOf("locked.txt").c_str(), "ab"))
    std::fclose(probe);
  else
    unwritable.push_back("locked.txt");
  // A socket is a file that no one can open for writing.
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socket, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = folder.pathOf("socket");
  // sun_path has a fixed size, so a longer path cannot be bound and the socket case is skipped;
  // the zeroed address keeps a terminator after the copied path.
  if (socketPath.size() < sizeof address.sun_path) {
    socketPath.copy(address.sun_path, socketPath.size());
    // A successful bind creates the socket file at that path, and only then is it one of the
    // cases.
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
      unwritable.push_back("socket");
  }
  ASSERT_FALSE(unwritable.empty());
  for (const std::string& name : unwritable) {
    SCOPED_TRACE(name);
    SlotTable slots;
    try {
      slots.openOutput(3, folder.pathOf(name));
      ADD_FAILURE() << "opened for output";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::PathFileAccessError);
    }
    // A failed open for output leaves slot 3 closed.
    EXPECT_FALSE(slots.isOpen(3));
  }
  ::close(socket);
  // The refused open for output did not empty the read-only file.
  EXPECT_EQ(folder.read("locked.txt"), "keep");
}

}  // namespace
}  // namespace orvanta::textrec
