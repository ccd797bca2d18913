// The failure of a computation of the suite's cores (the orientation
// library, the stereonet's core, the stress inversion), in the domain's
// words: "cannot invert for stress: 3 faults: the tensor has four
// unknowns", "record 1: the slip 0/-45 lies along the normal of its plane".
// A core never sees a file or a slot; the analysis layer, which knows the
// file, turns a DomainError into the suite's RuntimeError of the same kind
// (textrec/RuntimeError.h), so that each program's one guard meets one
// failure type.
#pragma once

#include <stdexcept>
#include <string>

namespace orvanta::orientation {

enum class DomainFailure {
  FaultGeometry,    // a fault, a slip or a line that the computation cannot take
  StressInversion,  // a set of faults that determines no stress tensor
  Argument,         // a value the computation does not take: a rose's sector width, a tensor of zeros
};

class DomainError : public std::runtime_error {
 public:
  DomainError(DomainFailure kind, const std::string& detail) : std::runtime_error(detail), kind_(kind) {}
  DomainFailure kind() const noexcept { return kind_; }
  std::string detail() const { return what(); }

 private:
  DomainFailure kind_;
};

// A number as a message shows it: the shortest form that reads back the
// same ("45", "0.35", "1e+300", "NaN", "inf"), never hundreds of digits.
std::string numberText(double value);

}  // namespace orvanta::orientation
