// How the textrec tests show field values in failure messages.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "textrec/Number.h"
#include "textrec/Value.h"
#include "testsupport/TempFolder.h"

namespace orvanta::textrec {

// How gtest shows a field value: empty, a number in its print form, or a
// quoted text.
inline void PrintTo(const Value& value, std::ostream* os) {
  if (value.isEmpty())
    *os << "(empty)";
  else if (value.isNumber())
    *os << "number [" << printForm(value.number()) << "]";
  else
    *os << "text \"" << value.text() << "\"";
}

}  // namespace orvanta::textrec
