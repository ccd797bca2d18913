// What orvanta.read gives: the records of one file as columns, one value per
// record, kept in C++ vectors that the arrays Python sees look into.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stress/Faults.h"
#include "suitefiles/SuiteFiles.h"

namespace orvanta::python {

struct FaultTable {
  std::string name;                 // of the file, for messages and captions
  std::string path;                 // as given
  suitefiles::FileKind kind = suitefiles::FileKind::FaultSlip;
  std::optional<std::string> format;  // a catalogue's format, when read with one
  std::vector<std::string> warnings;

  std::vector<std::uint64_t> record, line;  // record number from 1; line 0: not known
  // The fault-slip record of each record: as read, or as the converter
  // writes it for a focal solution. For DIRECT.OUT, plunge and trend only.
  std::vector<double> dip, dipDirection, plunge, trend;
  // The focal solution as read (USGS files and catalogues).
  std::vector<double> focalDipDirection, focalDip, focalRake;
  // A catalogue's events (empty for a suite file): where each lies and how
  // large it is, NaN where the format does not tell (suitefiles::EventPlace),
  // and its moment tensor, six values a record (Mrr Mtt Mpp Mrt Mrp Mtp,
  // the catalogue's unit), NaN where the catalogue holds none.
  std::vector<double> longitude, latitude, depth, magnitude;
  std::vector<double> tensor;

  std::size_t size() const { return record.size(); }
};

// The inversion's fault set of a table, event by event as stress::faultSetOf
// makes it of the same file: a fault-slip table fault by fault, or each
// record with its auxiliary plane when `pairAlways`; a pseudo focal table in
// its pairs; a USGS table each record with its auxiliary plane. The record
// number of each fault goes to `records`.
stress::FaultSet faultSetOf(const FaultTable& table, bool pairAlways, std::vector<std::uint64_t>& records);

}  // namespace orvanta::python
