/*
 * Numbers convert as they are, an empty value as zero, anything else throws TypeMismatch.
 */
#include "textrec/Value.h"

#include "textrec/RuntimeError.h"

namespace orvanta::textrec {

double Value::toNumber() const {
  if (isNumber()) return number();
  if (isEmpty()) return 0.0;
  throw RuntimeError(ErrorKind::TypeMismatch, "\"" + text() + "\" is not a number");
}

}  // namespace orvanta::textrec
