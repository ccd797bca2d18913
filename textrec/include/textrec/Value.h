// A field value: what one field of an input statement yields and what one
// item of a print statement takes.
#pragma once

#include <string>
#include <variant>

namespace orvanta::textrec {

class Value {
 public:
  Value() = default;                                  // empty
  Value(double number) : v_(number) {}                // NOLINT: a number is a value
  Value(int number) : v_(static_cast<double>(number)) {}  // NOLINT
  Value(std::string text) : v_(std::move(text)) {}    // NOLINT: a text is a value
  Value(const char* text) : v_(std::string(text)) {}  // NOLINT

  bool isEmpty() const { return std::holds_alternative<std::monostate>(v_); }
  bool isNumber() const { return std::holds_alternative<double>(v_); }
  bool isText() const { return std::holds_alternative<std::string>(v_); }

  // The value as a number for a calculation: an empty field counts as 0,
  // a text is a "Type mismatch" failure naming the text.
  double toNumber() const;

  // Only valid for the matching kind.
  double number() const { return std::get<double>(v_); }
  const std::string& text() const { return std::get<std::string>(v_); }

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<std::monostate, double, std::string> v_;
};

}  // namespace orvanta::textrec
