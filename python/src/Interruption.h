// A run's interruption from Python: a progress callback that raises, or
// Ctrl-C (a pending SIGINT) seen at a progress report, sets the run's
// cancel flag; the exception is kept while the run stops and raised once
// the interpreter lock is held again.
#pragma once

#include <atomic>
#include <cstddef>

#include "Module.h"

namespace orvanta::python {

// The Python exception that cancelled a run, held while the run stops.
class Interruption {
 public:
  ~Interruption() {
    if (type_ != nullptr) {
      py::gil_scoped_acquire acquire;
      Py_XDECREF(type_);
      Py_XDECREF(value_);
      Py_XDECREF(trace_);
    }
  }
  // With the interpreter lock held: calls the callback, then looks for a
  // pending signal; an exception either raised is kept and cancels.
  void report(py::handle callback, std::size_t done, std::size_t total, std::atomic<bool>& cancel) {
    if (type_ != nullptr) return;
    if (!callback.is_none()) {
      PyObject* returned = PyObject_CallFunction(callback.ptr(), "nn", static_cast<Py_ssize_t>(done),
                                                 static_cast<Py_ssize_t>(total));
      Py_XDECREF(returned);
      if (returned == nullptr) return keep(cancel);
    }
    if (PyErr_CheckSignals() != 0) keep(cancel);
  }
  // With the lock held again after the run: raises what cancelled it.
  void raiseIfAny() {
    if (type_ == nullptr) return;
    PyErr_Restore(type_, value_, trace_);
    type_ = value_ = trace_ = nullptr;
    throw py::error_already_set();
  }

 private:
  void keep(std::atomic<bool>& cancel) {
    PyErr_Fetch(&type_, &value_, &trace_);
    cancel.store(true);
  }
  PyObject* type_ = nullptr;
  PyObject* value_ = nullptr;
  PyObject* trace_ = nullptr;
};

}  // namespace orvanta::python
