#include "textrec/SlotTable.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <utility>

#include "NumberDetail.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace fs = std::filesystem;

namespace orvanta::textrec {

namespace {

constexpr std::size_t kZoneWidth = 14;
constexpr std::size_t kFlushSize = 64 * 1024;  // output pending before it is written
constexpr std::string_view kLineEnd = "\r\n";

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
bool endsField(char c) { return isBlank(c) || c == ',' || isLineEnd(c); }

std::string slotText(int slot) { return "slot #" + std::to_string(slot); }

std::string describe(int slot, const std::string& path) {
  return slotText(slot) + ", \"" + path + "\"";
}

// Whether two absolute paths name the same file: the same inode when both
// exist, otherwise the same normalised path.
bool samePath(const fs::path& a, const fs::path& b) {
  if (a == b) return true;
  std::error_code ec;
  const bool equivalent = fs::equivalent(a, b, ec);
  if (!ec) return equivalent;
  std::error_code ecA, ecB;
  const fs::path canonicalA = fs::weakly_canonical(a, ecA);
  const fs::path canonicalB = fs::weakly_canonical(b, ecB);
  if (ecA || ecB) return a.lexically_normal() == b.lexically_normal();
  return canonicalA == canonicalB;
}

}  // namespace

struct SlotTable::Slot {
  Slot(int number, Mode mode, std::string name, fs::path file)
      : number(number), mode(mode), name(std::move(name)), file(std::move(file)) {}
  ~Slot() {
    if (out != nullptr) std::fclose(out);
  }
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;

  std::string describe() const { return orvanta::textrec::describe(number, name); }

  // Writes the pending output to the file; false when the write failed (the
  // pending bytes are dropped either way, so a failure is reported once).
  bool flush() noexcept { return writePending() && std::fflush(out) == 0; }

  // Hands the pending output to the file; false when the write failed.
  bool writePending() noexcept {
    if (pending.empty()) return true;
    const bool written = std::fwrite(pending.data(), 1, pending.size(), out) == pending.size();
    pending.clear();
    return written;
  }

  // Writes out what is pending and closes the file; false when a write
  // failed.
  bool finish() noexcept {
    if (out == nullptr) return true;
    bool written = flush();
    written = std::fclose(out) == 0 && written;
    out = nullptr;
    return written;
  }

  void write(std::string_view text) {
    pending.append(text);
    if (pending.size() >= kFlushSize && !writePending())
      throw RuntimeError(ErrorKind::PathFileAccessError, describe() + ": the file could not be written");
  }

  const int number;
  const Mode mode;
  const std::string name;  // the path as the program gave it, for messages
  const fs::path file;     // the absolute native path

  // Open for output.
  std::FILE* out = nullptr;
  std::string pending;
  std::size_t column = 0;  // characters written since the last line end

  // Open for input: the whole file and the read position.
  std::string data;
  std::size_t position = 0;
};

std::string render(const Value& value) {
  if (value.isText()) return value.text();
  if (value.isNumber()) return printForm(value.number());
  return {};
}

SlotTable::SlotTable() : SlotTable([](const std::string& path) { return fs::path(path); }) {}

SlotTable::SlotTable(PathResolver resolve) : resolve_(std::move(resolve)), slots_(kSlotCount) {}

SlotTable::~SlotTable() {
  // Output reaches its file; a failed write has no one left to report to.
  for (auto& slot : slots_)
    if (slot) slot->finish();
}

std::unique_ptr<SlotTable::Slot>& SlotTable::entry(int slot) {
  if (slot < 1 || slot > kSlotCount)
    throw RuntimeError(ErrorKind::BadFileNameOrNumber, slotText(slot) + " is not a file slot");
  return slots_[static_cast<std::size_t>(slot - 1)];
}

SlotTable::Slot& SlotTable::openSlot(int slot, Mode mode) {
  auto& s = entry(slot);
  if (!s) throw RuntimeError(ErrorKind::BadFileNameOrNumber, slotText(slot) + " is not open");
  if (s->mode != mode)
    throw RuntimeError(ErrorKind::BadFileMode, s->describe() + (mode == Mode::Output
                                                                    ? " is open for input, not for output"
                                                                    : " is open for output, not for input"));
  return *s;
}

SlotTable::Slot* SlotTable::holderOf(const fs::path& file) {
  for (auto& slot : slots_)
    if (slot && samePath(slot->file, file)) return slot.get();
  return nullptr;
}

// The checks that come before any file is touched: the slot number, the slot
// being closed, and a file name at all.
fs::path SlotTable::nativePath(int slot, const std::string& path) {
  if (const auto& s = entry(slot))
    throw RuntimeError(ErrorKind::FileAlreadyOpen,
                       describe(slot, path) + ": the slot already holds \"" + s->name + "\"");
  if (path.empty()) throw RuntimeError(ErrorKind::BadFileNameOrNumber, slotText(slot) + ": no file name");
  std::error_code ec;
  fs::path file = fs::absolute(resolve_(path), ec);
  if (ec) throw RuntimeError(ErrorKind::BadFileNameOrNumber, describe(slot, path) + ": " + ec.message());
  return file;
}

void SlotTable::checkPlace(int slot, const std::string& path, const fs::path& file) {
  std::error_code ec;
  if (fs::is_directory(file, ec))
    throw RuntimeError(ErrorKind::PathFileAccessError, describe(slot, path) + " is a folder");
  if (!fs::is_directory(file.parent_path(), ec))
    throw RuntimeError(ErrorKind::PathNotFound, describe(slot, path) + ": the folder does not exist");
}

void SlotTable::openInput(int slot, const std::string& path) {
  fs::path file = nativePath(slot, path);
  checkPlace(slot, path, file);
  std::error_code ec;
  if (!fs::exists(file, ec))
    throw RuntimeError(ErrorKind::FileNotFound, describe(slot, path) + ": the file does not exist");

  // Lines printed so far to the same file through another slot belong to it.
  if (Slot* writer = holderOf(file); writer != nullptr && writer->mode == Mode::Output) {
    if (!writer->flush())
      throw RuntimeError(ErrorKind::PathFileAccessError,
                         writer->describe() + ": the file could not be written");
  }

  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) {
    const int error = errno;
    throw RuntimeError(error == ENOENT ? ErrorKind::FileNotFound : ErrorKind::PathFileAccessError,
                       describe(slot, path) + ": " + std::generic_category().message(error));
  }
  std::string data;
  char buffer[64 * 1024];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) data.append(buffer, got);
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed)
    throw RuntimeError(ErrorKind::PathFileAccessError, describe(slot, path) + ": the file could not be read");

  auto opened = std::make_unique<Slot>(slot, Mode::Input, path, std::move(file));
  opened->data = std::move(data);
  entry(slot) = std::move(opened);
}

void SlotTable::openOutput(int slot, const std::string& path) {
  fs::path file = nativePath(slot, path);
  if (const Slot* holder = holderOf(file))
    throw RuntimeError(ErrorKind::FileAlreadyOpen,
                       describe(slot, path) + ": the file is open in " + slotText(holder->number));
  checkPlace(slot, path, file);

  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) {
    const int error = errno;
    throw RuntimeError(
        error == ENOENT || error == ENOTDIR ? ErrorKind::PathNotFound : ErrorKind::PathFileAccessError,
        describe(slot, path) + ": " + std::generic_category().message(error));
  }
  auto opened = std::make_unique<Slot>(slot, Mode::Output, path, std::move(file));
  opened->out = out;
  entry(slot) = std::move(opened);
}

void SlotTable::close(int slot) {
  auto& s = entry(slot);
  if (!s) return;
  const std::unique_ptr<Slot> closing = std::move(s);
  if (!closing->finish())
    throw RuntimeError(ErrorKind::PathFileAccessError,
                       closing->describe() + ": the file could not be written completely");
}

void SlotTable::closeAll() {
  std::string failure;
  for (auto& s : slots_) {
    if (!s) continue;
    const std::unique_ptr<Slot> closing = std::move(s);
    if (!closing->finish() && failure.empty())
      failure = closing->describe() + ": the file could not be written completely";
  }
  if (!failure.empty()) throw RuntimeError(ErrorKind::PathFileAccessError, failure);
}

bool SlotTable::isOpen(int slot) const {
  return slot >= 1 && slot <= kSlotCount && slots_[static_cast<std::size_t>(slot - 1)] != nullptr;
}

void SlotTable::flushAll() {
  for (auto& s : slots_) {
    if (!s || s->mode != Mode::Output) continue;
    if (!s->flush())
      throw RuntimeError(ErrorKind::PathFileAccessError, s->describe() + ": the file could not be written");
  }
}

void SlotTable::print(int slot, std::span<const PrintItem> items) {
  Slot& s = openSlot(slot, Mode::Output);
  if (items.empty()) {
    s.write(kLineEnd);
    s.column = 0;
    return;
  }
  std::string line;
  for (const PrintItem& item : items) {
    line.clear();
    if (item.value.isText())
      line = item.value.text();
    else if (item.value.isNumber())
      detail::appendPrintForm(line, item.value.number());
    s.column += line.size();
    switch (item.separator) {
      case Separator::Zone: {
        // Blanks up to the next zone start beyond the column: from column
        // 14 the next item starts at 28, not at 14.
        const std::size_t next = (s.column / kZoneWidth + 1) * kZoneWidth;
        line.append(next - s.column, ' ');
        s.column = next;
        break;
      }
      case Separator::Adjacent: break;
      case Separator::LineEnd:
        line += kLineEnd;
        s.column = 0;
        break;
    }
    s.write(line);
  }
}

void SlotTable::print(WindowTarget& window, std::span<const PrintItem> items) {
  if (items.empty()) {
    window.endLine();
    return;
  }
  for (const PrintItem& item : items) {
    if (!item.value.isEmpty()) window.drawText(render(item.value));
    // A window has no print zones in this suite: no statement aims a zone
    // separator at one, so a zone separator there is taken as adjacent.
    if (item.separator == Separator::LineEnd) window.endLine();
  }
}

Value SlotTable::readField(int slot) {
  Slot& s = openSlot(slot, Mode::Input);
  const std::string& data = s.data;
  const std::size_t size = data.size();
  std::size_t at = s.position;
  // Past a line end at `at`: CR LF counts as one line end, as do a lone CR
  // and a lone LF.
  const auto pastLineEnd = [&](std::size_t i) {
    return data[i] == '\r' && i + 1 < size && data[i + 1] == '\n' ? i + 2 : i + 1;
  };

  while (at < size && isBlank(data[at])) ++at;
  if (at == size) {
    s.position = at;
    throw RuntimeError(ErrorKind::InputPastEndOfFile, s.describe());
  }
  if (data[at] == ',') {
    s.position = at + 1;
    return {};
  }
  if (isLineEnd(data[at])) {
    s.position = pastLineEnd(at);
    return {};
  }

  const std::size_t start = at;
  while (at < size && !endsField(data[at])) ++at;
  const std::string_view field(data.data() + start, at - start);
  while (at < size && isBlank(data[at])) ++at;
  if (at < size && data[at] == ',')
    ++at;
  else if (at < size && isLineEnd(data[at]))
    at = pastLineEnd(at);
  s.position = at;

  const detail::DecimalScan scan = detail::scanDecimal(field);
  switch (scan.status) {
    case detail::DecimalStatus::Number: return scan.value;
    case detail::DecimalStatus::Overflow:
      throw RuntimeError(ErrorKind::Overflow,
                         s.describe() + ": \"" + std::string(field) + "\" is too large for a number");
    case detail::DecimalStatus::NotNumber: break;
  }
  return std::string(field);
}

void SlotTable::input(int slot, int count, std::vector<Value>& values) {
  values.clear();
  openSlot(slot, Mode::Input);
  if (count < 0)
    throw RuntimeError(ErrorKind::InvalidProcedureCall, slotText(slot) + ": a negative field count");
  for (int i = 0; i < count; ++i) values.push_back(readField(slot));
}

std::vector<Value> SlotTable::input(int slot, int count) {
  std::vector<Value> values;
  input(slot, count, values);
  return values;
}

}  // namespace orvanta::textrec
