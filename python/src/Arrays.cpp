/*
 * Turns a Python object into a checked read-only view of float64 values, and checks that one
 * call's arrays share a length. Non-arrays go through numpy.asarray. Non-numeric kinds and more
 * than one dimension are refused, and other number types become float64. The column keeps the
 * array alive and reads it through a raw pointer and byte stride, after checking every value is
 * finite.
 */
#include "Arrays.h"

#include <cmath>


namespace orvanta::python {

Column::Column(py::handle object, std::string name) : name_(std::move(name)) {
  py::array array = py::isinstance<py::array>(object)
                        ? py::reinterpret_borrow<py::array>(object)
                        : py::array(py::module_::import("numpy").attr("asarray")(object));
  const char kind = array.dtype().kind();
  // Only floating, signed and unsigned integer kinds pass; booleans, complex numbers and objects
  // are refused.
  if (kind != 'f' && kind != 'i' && kind != 'u') {
    throw py::value_error(name_ + ": an array of " + std::string(py::str(array.dtype())) +
                          " holds no angles; give numbers (float64)");
  }
  // A single number becomes a one-value array.
  if (array.ndim() == 0) array = array.reshape({1});
  if (array.ndim() != 1) {
    throw py::value_error(name_ + ": an array of " + std::to_string(array.ndim()) +
                          " dimensions; give one value per record, in one dimension");
  }
  if (!array.dtype().is(py::dtype::of<double>())) array = array.attr("astype")("float64");
  array_ = py::array_t<double>::ensure(array);
  data_ = reinterpret_cast<const char*>(array_.data());
  // The stride is in bytes and need not be 8, as for a strided slice; operator[] steps by it.
  stride_ = array_.strides(0);
  size_ = static_cast<std::size_t>(array_.shape(0));
  for (std::size_t i = 0; i < size_; ++i) {
    if (!std::isfinite((*this)[i])) {
      const double value = (*this)[i];
      throw py::value_error(name_ + "[" + std::to_string(i) + "] is " +
                            (std::isnan(value) ? "NaN" : value > 0 ? "infinite" : "minus infinite") +
                            "; every value must be a finite number");
    }
  }
}

void requireOneLength(std::initializer_list<const Column*> columns) {
  // The list must not be empty, since its first column is dereferenced without a check.
  const Column& first = **columns.begin();
  for (const Column* column : columns) {
    if (column->size() != first.size()) {
      throw py::value_error(first.name() + " holds " + std::to_string(first.size()) + " values and " +
                            column->name() + " " + std::to_string(column->size()) +
                            "; the arrays of one call hold one value per record each");
    }
  }
}

}  // namespace orvanta::python
