// Arrays handed in by Python, checked once at the border: one dimension,
// a number type (float64 is taken as it is, without a copy, whatever its
// strides; integers and float32 are converted), finite values and, for the
// arrays of one call, one length. Anything else is a ValueError naming the
// argument.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "Module.h"

namespace orvanta::python {

class Column {
 public:
  Column(py::handle object, std::string name);

  std::size_t size() const { return size_; }
  // Valid while the column lives; read without the interpreter lock.
  double operator[](std::size_t i) const {
    return *reinterpret_cast<const double*>(data_ + static_cast<std::ptrdiff_t>(i) * stride_);
  }
  const std::string& name() const { return name_; }

 private:
  py::array_t<double> array_;
  std::string name_;
  const char* data_ = nullptr;
  std::ptrdiff_t stride_ = 0;
  std::size_t size_ = 0;
};

// Raises ValueError unless every column has the first one's length.
void requireOneLength(std::initializer_list<const Column*> columns);

// A new float64 array of n values, and where to write them.
struct Output {
  explicit Output(std::size_t n) : array(static_cast<py::ssize_t>(n)), data(array.mutable_data()) {}
  py::array_t<double> array;
  double* data;
};

}  // namespace orvanta::python
