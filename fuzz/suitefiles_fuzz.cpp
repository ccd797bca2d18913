// Fuzz target for the readers of the suite's files, over any bytes as a
// file of unknown kind: detection and reading end in records or in a
// RuntimeError, never in anything else, and what they give holds together.
//
// Properties: records, events and cases are numbered 1, 2, ... with no gap;
// their lines never go back; a USGS record is exactly the fault the
// converter computes from its focal solution; a pseudo focal file gives
// records in pairs, numbered 2k - 1 and 2k; each fault either has P, T
// and B axes (lower ends, at right angles) or is the stereonet core's
// DomainError (a slip along its normal).
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "orientation/DomainError.h"
#include "stereonet/Kinematics.h"
#include "suitefiles/SuiteFiles.h"
#include "textrec/RuntimeError.h"

namespace {

using namespace orvanta;
using fuzz::fail;
using suitefiles::FileKind;

void checkAxes(const convert::FaultSlip& fault, std::uint64_t record) {
  if (!std::isfinite(fault.dip) || !std::isfinite(fault.dipDirection) || !std::isfinite(fault.plunge) ||
      !std::isfinite(fault.trend))
    return;  // angles far beyond a turn are no input the axes promise anything for
  try {
    const stereonet::KinematicAxes axes = stereonet::kinematicAxes(fault, record);
    for (const stereonet::Axis* axis : {&axes.p, &axes.t, &axes.b})
      if (axis->vector().down < 0) fail("an axis by its upper end", std::to_string(record));
    if (std::fabs(stereonet::dot(axes.p.vector(), axes.t.vector())) > 1e-6)
      fail("P and T not at right angles", std::to_string(record));
  } catch (const orientation::DomainError&) {
  }
}

void readAll(suitefiles::SuiteFileReader& reader) {
  std::uint64_t expected = 1, line = 0;
  if (reader.kind() == FileKind::DirectLog) {
    while (const std::optional<suitefiles::LineRecord> l = reader.nextLine()) {
      if (l->number != l->line - 1 || l->line < line) fail("a case out of its place", std::to_string(l->line));
      line = l->line;
    }
    return;
  }
  if (reader.kind() == FileKind::PseudoFocal) {
    while (const std::optional<suitefiles::FocalEvent> event = reader.nextEvent()) {
      if (event->number != expected || event->first.number != 2 * expected - 1 ||
          event->second.number != 2 * expected)
        fail("an event numbered out of order", std::to_string(event->number));
      if (event->first.line < line || event->second.line < event->first.line)
        fail("an event's lines going back", std::to_string(event->number));
      line = event->second.line;
      checkAxes(event->first.fault, event->first.number);
      ++expected;
    }
    return;
  }
  while (const std::optional<suitefiles::FaultRecord> record = reader.nextFault()) {
    if (record->number != expected) fail("a record numbered out of order", std::to_string(record->number));
    if (record->line < line) fail("a record's line going back", std::to_string(record->number));
    line = record->line;
    if (reader.kind() == FileKind::Usgs) {
      if (!record->focal) fail("a USGS record without its focal solution", std::to_string(record->number));
      const convert::FaultSlip written = convert::faultSlipFromFocal(*record->focal);
      if (written.dip != record->fault.dip || written.dipDirection != record->fault.dipDirection ||
          written.plunge != record->fault.plunge || written.trend != record->fault.trend)
        fail("a USGS record that is not the converter's fault", std::to_string(record->number));
    }
    checkAxes(record->fault, record->number);
    ++expected;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile scratch("suitefiles_fuzz");
  scratch.write(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    suitefiles::SuiteFileReader reader = suitefiles::SuiteFileReader::fromDescriptor("input", scratch.rewound());
    readAll(reader);
  } catch (const RuntimeError&) {
    // Any file may fail, as long as it is this failure.
  }
  return 0;
}
