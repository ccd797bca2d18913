// Text record files reached through numbered file slots.
//
// Files are written with print statements, which lay items out in print
// zones 14 columns wide or run them together and end the line with CR LF,
// and read with input statements, which take free-format fields separated
// by commas, blanks and line ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textrec/Value.h"

namespace orvanta::textrec {

// What follows an item of a print statement.
enum class Separator {
  Zone,      // blanks up to the start of the next print zone
  Adjacent,  // nothing: the next item follows at once
  LineEnd,   // CR LF; only the last item of a statement has it
};

struct PrintItem {
  Value value;
  Separator separator = Separator::Adjacent;
};

// A window that print statements can be aimed at: the item is drawn at the
// window's print position, which moves right by the drawn width; a line end
// moves it to the left edge of the next text line.
class WindowTarget {
 public:
  virtual ~WindowTarget() = default;
  virtual void drawText(std::string_view text) = 0;
  virtual void endLine() = 0;
  // False for a window that drops what is printed on it (orvanta-cli
  // without --verbose): print statements aimed at it then render nothing.
  virtual bool shows() const { return true; }
};

// Rendering of one item: a text as its characters, a number in its print
// form, an empty value as nothing.
std::string render(const Value& value);

// A print statement of numbers and empty values only, laid out as a print
// statement on a slot lays it out from the start of a line (zones, line
// end and all), written at `out` with room for kLongestRenderedItem
// characters per item; returns its length. Made apart from any slot (on
// another thread, say) for SlotTable::printRendered. Throws as print does
// for a number that cannot be written, and InvalidProcedureCall for a text.
inline constexpr std::size_t kLongestRenderedItem = 48;
std::size_t renderNumbers(std::span<const PrintItem> items, char* out);
// The same for a statement of numbers alone, `numbers[i]` followed by
// `separators[i]` (as many of them).
std::size_t renderNumbers(std::span<const double> numbers, std::span<const Separator> separators, char* out);

// The file slots of one program. Slot numbers run from 1 to kSlotCount;
// every slot starts closed. Failures are RuntimeErrors whose detail names
// the slot and the file as the program gave it: slot #2, "C:\data\in.txt".
//
// Files: a slot opens only a regular file: it looks at the type of the file
// a name leads to before it opens anything, so a FIFO or a device is never
// opened (opening one can have effects of its own); it creates or empties
// an output file without following a symbolic link in its last component; and its file is not inherited by
// programs started later. Output is buffered in large blocks and written
// out by flushAll (at the end of every event), on close, closeAll and
// destruction; after the first write that fails, a slot writes nothing more
// and every later statement and its close report the failure ("Path/File
// access error"), as does closing a file that was removed while it was
// open. Input is read in blocks, so memory does not grow with the file; a
// field is at most 64 KiB long ("Out of string space"). Bytes are 8-bit
// characters, not decoded.
//
// The field reader follows the free format: fields are separated by commas,
// blanks and line ends; an empty line or nothing between two commas is one
// empty field. Beyond that it takes a tab as a blank, a lone LF or a lone
// CR as a line end like CR LF, and skips a UTF-8 byte-order mark (EF BB
// BF) at the very start of a file or stream, as editors may write one.
class SlotTable {
 public:
  static constexpr int kSlotCount = 255;  // slots 1 to 255

  // Turns a path as the program wrote it into a native path; relative
  // paths are taken relative to the current directory. The default uses
  // the path unchanged.
  using PathResolver = std::function<std::filesystem::path(const std::string&)>;

  SlotTable();
  explicit SlotTable(PathResolver resolve);
  ~SlotTable();  // closes every open slot, writing out what is pending
  SlotTable(const SlotTable&) = delete;
  SlotTable& operator=(const SlotTable&) = delete;

  // The file must exist; reading starts at its first character. Failures:
  // the slot already open ("File already open"), no such file ("File not
  // found"), no such folder ("Path not found"), a folder or an unreadable
  // file ("Path/File access error"). Output pending in another slot on the
  // same file is written out first, so the reader sees it.
  void openInput(int slot, const std::string& path);
  // Creates the file or empties it; the column starts at 0. Failures: the
  // slot already open, or the file open in another slot ("File already
  // open", and the file is not touched); no such folder ("Path not found");
  // a folder, a symbolic link, a FIFO or device, or a file that cannot be
  // written ("Path/File access error"), and the file is not touched. A
  // name holding a NUL character is a "Bad file name or number".
  void openOutput(int slot, const std::string& path);
  // What the file behind an output descriptor is to its slot.
  enum class DescriptorFile {
    // A pipe, a terminal, or a file that others write too (standard output
    // appended to a file): written as the lines come, nothing more.
    Shared,
    // A regular file made for this slot alone and written from its start
    // (a temporary output file that is moved into place later): as with a
    // file the slot opened itself, a write the file took only in part is
    // cut back to its last line end, and a file removed while it was open
    // is reported at close.
    Own,
  };
  // Fails as openOutput does when another slot holds the file that `path`
  // names, however it is spelt ("File already open"), and touches no file.
  // A program that must never read the file it writes calls it before it
  // opens an input slot. The slot must be closed, as for an open.
  void requireNotHeld(int slot, const std::string& path);
  // Slots over a descriptor the caller owns and keeps open, such as
  // standard input or output (a pipe is fine here); `name` is for
  // messages. Closing the slot writes out what is pending but leaves the
  // descriptor open.
  void openInputDescriptor(int slot, const std::string& name, int fd);
  void openOutputDescriptor(int slot, const std::string& name, int fd,
                            DescriptorFile file = DescriptorFile::Shared);
  // Asks a slot open for input to count, when it closes, the lines left
  // unread after its read position: the rest of the line it stands in and
  // every line after it, each counted when it holds something besides
  // blanks. Counting reads the rest of the file in blocks, holding none of
  // it, and waits for the end of a pipe; a read that fails ends the count.
  void countUnreadLinesAtClose(int slot);
  // The lines that slot's last close counted, until it is opened again; 0
  // when it was not asked to count them.
  std::uint64_t unreadLines(int slot) const;
  // Writes out what is pending; closing a closed slot does nothing. A write
  // that fails, or a file removed while it was open, is reported after the
  // slot has been closed.
  void close(int slot);
  // Closes every open slot; the first write that failed is reported after
  // all of them have been closed.
  void closeAll();
  // Writes out what is pending in every slot open for output, so that the
  // lines printed so far are on disk; the slots stay open. Programs call it
  // at the end of every event. A write that fails is reported.
  void flushAll();

  bool isOpen(int slot) const;

  // The lines of a slot's output that are in its file: while it is open,
  // those written out so far; once it has closed, those its file held when
  // it closed (none when the file had been removed), until it is opened
  // again. A write that the file took only in part is cut back to its last
  // line end, so the file holds whole lines.
  std::uint64_t linesInFile(int slot) const;

  // The print statement aimed at a slot open for output, or at a window.
  // No items writes a line end alone. A slot that is closed is a "Bad file
  // name or number" failure, one open for input a "Bad file mode".
  // The items are a span, so that a caller can keep them in an array of
  // its own and print record after record without allocating.
  void print(int slot, std::span<const PrintItem> items);
  void print(int slot, std::initializer_list<PrintItem> items) { print(slot, std::span(items.begin(), items.size())); }
  // A print statement that renderNumbers laid out, ending with its line
  // end, printed on a slot that stands at the start of a line: the same
  // bytes, the same failures of the file, as print(slot, items) gives. A
  // slot that stands elsewhere, or a text that does not end a line, is an
  // "Invalid procedure call".
  void printRendered(int slot, std::string_view text);
  // How many more characters an output slot takes before it hands what it
  // holds to its file: the print whose text reaches it writes. A run that
  // prints the rendered lines of many records at once ends each call with
  // the record whose line reaches it, so that the file is written after the
  // same record as when they are printed one by one.
  std::size_t roomBeforeFlush(int slot);
  static void print(WindowTarget& window, std::span<const PrintItem> items);
  static void print(WindowTarget& window, std::initializer_list<PrintItem> items) {
    print(window, std::span(items.begin(), items.size()));
  }

  // The input statement: the next `count` fields of a slot open for input,
  // taken one by one with readField into `values` (emptied first, its
  // capacity kept for the next statement). When a field fails, `values`
  // holds the fields read before it and the read position stays past them.
  void input(int slot, int count, std::vector<Value>& values);
  // The first fields of an input statement of up to numbers.size() fields,
  // for as long as they are short decimals (a sign, at most 15 digits and
  // a point, as catalogues write angles) that the reader takes in one
  // pass: how many it read into `numbers`. It stops before any other
  // field, having read nothing of it, so that input() reads the rest of
  // the statement exactly as it would have read the whole of it; a read
  // of the file that fails, fails here as it would there.
  std::size_t inputNumbers(int slot, std::span<double> numbers);
  // The same, returning the fields; on a failure they are not returned.
  std::vector<Value> input(int slot, int count);
  // One field of an input statement. Only blanks before the end of the
  // file is "Input past end of file"; a number field too large for a
  // double is "Overflow" (the read position is then past it). A slot that
  // is closed is "Bad file name or number", one open for output "Bad file
  // mode".
  Value readField(int slot);
  // Where the reader of a slot open for input stands: the line of the read
  // position, counted from 1 (the line ends read so far, plus one). The
  // next field stands on that line; a field that ends its line moves it on,
  // so a reader tells a file's lines apart by comparing it before and after
  // a field.
  std::uint64_t inputLine(int slot);
  // True when only blanks are left before the end of the file, so that the
  // next field would be "Input past end of file". Reads more of the file
  // when it needs to; blanks it passes change no field.
  bool atEndOfInput(int slot);
  // Where a field stood: its line, and whether it ended that line.
  struct FieldPlace {
    std::uint64_t line = 0;
    bool endedLine = false;
  };
  // The next field and its place, when there is one: false, and nothing
  // read, when only blanks are left. One call for what atEndOfInput,
  // inputLine and readField tell, for readers that go field by field.
  bool readFieldIfAny(int slot, Value& value, FieldPlace& place);
  // The next fields and their places, as many as `values` holds, as
  // readFieldIfAny gives them one by one: how many were read, fewer only
  // where only blanks are left. One call for the fields of a record.
  std::size_t readFieldsIfAny(int slot, std::span<Value> values, std::span<FieldPlace> places);

 private:
  struct Slot;
  enum class Mode { Input, Output };
  // A slot about to be opened must be closed: else "File already open".
  void checkClosed(int slot, const std::string& name);
  // The table entry of a slot number; a number outside 1..kSlotCount is a
  // "Bad file name or number" failure. An empty entry is a closed slot.
  std::unique_ptr<Slot>& entry(int slot);
  // The slot, open in `mode`: a closed slot is "Bad file name or number",
  // one open in the other mode "Bad file mode".
  Slot& openSlot(int slot, Mode mode);
  // The open slot that holds `file`, or nullptr.
  Slot* holderOf(const std::filesystem::path& file);
  // Keeps what a slot's close counted (its lines, the lines left unread).
  void keepCounts(const Slot& slot);
  // "File already open" when another slot holds `file`.
  void refuseHeld(int slot, const std::string& path, const std::filesystem::path& file);
  std::filesystem::path nativePath(int slot, const std::string& path);

  PathResolver resolve_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<std::uint64_t> closedLines_;  // per slot, at its last close
  std::vector<std::uint64_t> unreadLines_;  // per slot, at its last close
};

}  // namespace orvanta::textrec
