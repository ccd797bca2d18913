// The Python module's parts: each file binds one group of the suite's
// functions and registers it here. The bindings convert arrays and options
// and call the cores; they compute nothing of their own.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

namespace orvanta::python {

namespace py = pybind11;

void bindConversions(py::module_& module);
void bindReading(py::module_& module);
void bindInversion(py::module_& module);
void bindPlotting(py::module_& module);
void bindGrid(py::module_& module);

// The warnings of a call, gathered while the interpreter lock is released
// and given to Python's warnings module once it is held again.
class Warnings {
 public:
  void add(std::string warning) { texts_.push_back(std::move(warning)); }
  // Issues each as a UserWarning; a warning filter that turns them into
  // errors raises here.
  void issue();

 private:
  std::vector<std::string> texts_;
};

}  // namespace orvanta::python
