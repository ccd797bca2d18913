#include "textrec/RuntimeError.h"

namespace orvanta {

std::string_view kindText(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::InvalidProcedureCall: return "Invalid procedure call or argument";
    case ErrorKind::Overflow: return "Overflow";
    case ErrorKind::OutOfMemory: return "Out of memory";
    case ErrorKind::DivisionByZero: return "Division by zero";
    case ErrorKind::TypeMismatch: return "Type mismatch";
    case ErrorKind::InternalError: return "Internal error";
    case ErrorKind::BadFileNameOrNumber: return "Bad file name or number";
    case ErrorKind::FileNotFound: return "File not found";
    case ErrorKind::BadFileMode: return "Bad file mode";
    case ErrorKind::FileAlreadyOpen: return "File already open";
    case ErrorKind::InputPastEndOfFile: return "Input past end of file";
    case ErrorKind::PathFileAccessError: return "Path/File access error";
    case ErrorKind::PathNotFound: return "Path not found";
  }
  return "Application-defined or object-defined error";
}

static std::string whatText(ErrorKind kind, const std::string& detail) {
  std::string text(kindText(kind));
  if (!detail.empty()) text += ": " + detail;
  return text;
}

RuntimeError::RuntimeError(ErrorKind kind, std::string detail)
    : std::runtime_error(whatText(kind, detail)), kind_(kind), detail_(std::move(detail)) {}

}  // namespace orvanta
