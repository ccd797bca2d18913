// Text record files reached through numbered file slots.
//
// Files are written with print statements, which lay items out in print
// zones 14 columns wide or run them together and end the line with CR LF,
// and read with input statements, which take free-format fields separated
// by commas, blanks and line ends.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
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
};

// Rendering of one item: a text as its characters, a number in its print
// form, an empty value as nothing.
std::string render(const Value& value);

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

  // The file must exist; reading starts at its first character.
  void openInput(int slot, const std::string& path);
  // Creates the file or empties it; the column starts at 0. A file that
  // another slot holds open is not touched.
  void openOutput(int slot, const std::string& path);
  // Writes out what is pending; closing a closed slot does nothing.
  void close(int slot);
  void closeAll();

  bool isOpen(int slot) const;

  // The print statement aimed at a slot open for output, or at a window.
  // No items writes a line end alone.
  void print(int slot, const std::vector<PrintItem>& items);
  static void print(WindowTarget& window, const std::vector<PrintItem>& items);

  // The input statement: the next `count` fields of a slot open for input,
  // taken one by one with readField.
  std::vector<Value> input(int slot, int count);
  // One field of an input statement.
  Value readField(int slot);

 private:
  struct Slot;
  Slot& slotAt(int slot);
  const Slot* findSlot(int slot) const;

  PathResolver resolve_;
  std::vector<std::unique_ptr<Slot>> slots_;
};

}  // namespace orvanta::textrec
