// The compiled part of the package `orvanta` (orvanta/__init__.py wraps it
// with the documented functions). A failure of the suite's cores, a
// RuntimeError, reaches Python as the exception of its kind with the
// message orvanta-cli prints: OSError (FileNotFoundError for a missing file)
// for the file system, ValueError for what the data or the arguments hold.
#include <exception>

#include "Module.h"
#include "orientation/DomainError.h"
#include "textrec/RuntimeError.h"

namespace orvanta::python {

void Warnings::issue() {
  for (const std::string& text : texts_) {
    if (PyErr_WarnEx(PyExc_UserWarning, text.c_str(), 2) != 0) throw py::error_already_set();
  }
  texts_.clear();
}

namespace {

PyObject* exceptionOf(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::FileNotFound:
    case ErrorKind::PathNotFound:
      return PyExc_FileNotFoundError;
    case ErrorKind::BadFileMode:
    case ErrorKind::FileAlreadyOpen:
    case ErrorKind::PathFileAccessError:
    case ErrorKind::InputPastEndOfFile:
      return kind == ErrorKind::InputPastEndOfFile ? PyExc_ValueError : PyExc_OSError;
    case ErrorKind::OutOfMemory:
    case ErrorKind::OutOfStringSpace:
      return PyExc_MemoryError;
    case ErrorKind::InternalError:
      return PyExc_RuntimeError;
    default:
      return PyExc_ValueError;
  }
}

}  // namespace

}  // namespace orvanta::python

PYBIND11_MODULE(_orvanta, module) {
  using namespace orvanta::python;
  module.attr("__version__") = ORVANTA_VERSION;
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const orvanta::RuntimeError& error) {
      PyErr_SetString(exceptionOf(error.kind()), error.what());
    } catch (const orvanta::orientation::DomainError& error) {
      // A core's failure that no call of the analysis layer put into words.
      PyErr_SetString(PyExc_ValueError, error.what());
    }
  });
  bindConversions(module);
  bindReading(module);
  bindInversion(module);
  bindPlotting(module);
  bindGrid(module);
}
