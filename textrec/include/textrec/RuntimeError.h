// The one failure type of the suite.
//
// Every failure that a command can meet (a file that is missing, a slot that
// is not open, text where a number is needed, a division by zero) is thrown
// as a RuntimeError. Each program's event guard catches it at the event
// boundary, shows the message that names the kind and the detail, restores
// the program's invariants and returns to the event loop.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace orvanta {

// The kinds of run-time error, with the classic error numbers users of the
// suite know from its messages.
enum class ErrorKind {
  InvalidProcedureCall = 5,   // "Invalid procedure call or argument"
  Overflow = 6,               // a number too large for a double
  OutOfMemory = 7,
  DivisionByZero = 11,
  OutOfStringSpace = 14,      // a field longer than any record file holds
  TypeMismatch = 13,          // text where a number is needed
  InternalError = 51,         // a fault of the program itself
  BadFileNameOrNumber = 52,   // a slot out of range, or a bad file name
  FileNotFound = 53,
  BadFileMode = 54,           // print to an input slot, input from an output slot
  FileAlreadyOpen = 55,
  InputPastEndOfFile = 62,
  PathFileAccessError = 75,
  PathNotFound = 76,
  // The suite's own computations, in the domain's words (the cores'
  // orientation::DomainError as the analysis layer passes it on).
  FaultGeometry = 1001,    // "Fault geometry": a slip along its normal, a dip beyond 90
  StressInversion = 1002,  // "Stress inversion": a set that determines no tensor
};

// The message text of a kind, e.g. "File not found".
std::string_view kindText(ErrorKind kind);

// A text the user typed or chose (a path, a field, an argument) as a message
// quotes it: in double quotes, control characters escaped (a newline as
// \n, an escape as \x1b, a backslash kept as it is, since paths hold
// them), and a text longer than `limit` characters shortened in its middle
// with "...", so that a message never carries raw control sequences or
// runs off the screen.
std::string quotedText(std::string_view userText, std::size_t limit = 120);

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(ErrorKind kind, std::string detail);

  ErrorKind kind() const noexcept { return kind_; }
  int number() const noexcept { return static_cast<int>(kind_); }
  const std::string& detail() const noexcept { return detail_; }

 private:
  ErrorKind kind_;
  std::string detail_;
};

}  // namespace orvanta
