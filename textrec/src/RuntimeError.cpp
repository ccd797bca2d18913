/*
 * Turns an error kind and a detail into the message a RuntimeError carries, and quotes user text
 * for such details. kindText gives each kind a fixed phrase, whatText joins that phrase to the
 * detail, and the constructor keeps the kind and the bare detail beside the joined text.
 * quotedText escapes the text so a quoted name stays on one line, and cuts long text in the
 * middle.
 */
#include "textrec/RuntimeError.h"

namespace orvanta {

std::string_view kindText(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::InvalidProcedureCall: return "Invalid procedure call or argument";
    case ErrorKind::Overflow: return "Overflow";
    case ErrorKind::OutOfMemory: return "Out of memory";
    case ErrorKind::DivisionByZero: return "Division by zero";
    case ErrorKind::OutOfStringSpace: return "Out of string space";
    case ErrorKind::TypeMismatch: return "Type mismatch";
    case ErrorKind::InternalError: return "Internal error";
    case ErrorKind::BadFileNameOrNumber: return "Bad file name or number";
    case ErrorKind::FileNotFound: return "File not found";
    case ErrorKind::BadFileMode: return "Bad file mode";
    case ErrorKind::FileAlreadyOpen: return "File already open";
    case ErrorKind::InputPastEndOfFile: return "Input past end of file";
    case ErrorKind::PathFileAccessError: return "Path/File access error";
    case ErrorKind::PathNotFound: return "Path not found";
    case ErrorKind::FaultGeometry: return "Fault geometry";
    case ErrorKind::StressInversion: return "Stress inversion";
  }
  // A value outside the listed kinds falls through the switch and gets this phrase.
  return "Application-defined or object-defined error";
}

namespace {

void appendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '"': out += "\\\""; continue;
      default: break;
    }
    // Other control bytes and DEL become "\x" and two lowercase hex digits; bytes from 0x80 up are
    // copied as they are.
    if (byte < 0x20 || byte == 0x7f) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string quotedText(std::string_view userText, std::size_t limit) {
  std::string out = "\"";
  // Example: limit 20 and 30 characters give head (20-3)/2 = 8 and tail 9, so 8 + 3 + 9 = 20
  // characters before escaping. Limits below 5 never cut.
  if (userText.size() > limit && limit >= 5) {
    const std::size_t head = (limit - 3) / 2;
    const std::size_t tail = limit - 3 - head;
    appendEscaped(out, userText.substr(0, head));
    out += "...";
    appendEscaped(out, userText.substr(userText.size() - tail));
  } else {
    appendEscaped(out, userText);
  }
  out += '"';
  return out;
}

static std::string whatText(ErrorKind kind, const std::string& detail) {
  std::string text(kindText(kind));
  // With an empty detail the message is the kind's phrase alone, such as "Overflow".
  if (!detail.empty()) text += ": " + detail;
  return text;
}

RuntimeError::RuntimeError(ErrorKind kind, std::string detail)
    : std::runtime_error(whatText(kind, detail)), kind_(kind), detail_(std::move(detail)) {}

}  // namespace orvanta
