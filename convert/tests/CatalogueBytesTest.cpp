// Whole catalogues, byte for byte: both conversions run over a seeded random
// catalogue and must write exactly the bytes of the files kept in data/.
// The catalogues hold what the reader and the print forms meet in the
// field and at their edges: the special values, empty fields, negative
// zero, numbers written with leading zeros, signs, exponents and 17
// digits, magnitudes from 1E-300 to 1E+300, commas, tabs and lone line
// ends. The generator uses only mt19937_64's raw output and printf, so the
// catalogue is the same on every machine.
//
// To write the expected files anew after a deliberate change of output,
// run the test with ORVANTA_WRITE_EXPECTED=1 and review the difference.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include <cmath>

#include "ConversionTestSupport.h"
#include "convert/Conversions.h"
#include "testsupport/TempFolder.h"

namespace orvanta::convert {
namespace {

constexpr int kRecords = 2500;

class FieldGenerator {
 public:
  explicit FieldGenerator(std::uint64_t seed) : random_(seed) {}

  // A whole number from 0 to n - 1.
  std::uint64_t below(std::uint64_t n) { return random_() % n; }

  // An angle-like number in one of the written forms the reader takes,
  // from `low` to `high` degrees, or now and then a value from `specials`.
  std::string field(double low, double high, std::initializer_list<const char*> specials) {
    const std::uint64_t pick = below(100);
    if (pick < 12) return *(specials.begin() + below(specials.size()));
    const double value = low + (high - low) * static_cast<double>(random_() >> 11) * 0x1p-53;
    char text[64];
    if (pick < 50) {
      std::snprintf(text, sizeof text, "%.1f", value);
    } else if (pick < 70) {
      std::snprintf(text, sizeof text, "%.17g", value);
    } else if (pick < 78) {
      std::snprintf(text, sizeof text, "%.0f", value);
    } else if (pick < 82) {
      std::snprintf(text, sizeof text, "%+08.3f", value);  // "+045.500", "-012.250"
    } else if (pick < 86) {
      std::snprintf(text, sizeof text, "%.6E", value);
    } else if (pick < 88) {
      return value < 0 ? "-." + std::to_string(below(1000)) : "." + std::to_string(below(1000));
    } else if (pick < 90) {
      return std::to_string(static_cast<long long>(value)) + ".";
    } else if (pick < 93) {
      return "";  // an empty field
    } else if (pick < 95) {
      return below(2) == 0 ? "-0" : "-0.0";
    } else if (pick < 97) {  // large magnitudes
      std::snprintf(text, sizeof text, "%.15g", (below(2) == 0 ? 1 : -1) * std::pow(10.0, below(300) + 1) * 1.2345);
    } else {  // tiny magnitudes
      std::snprintf(text, sizeof text, "%.15g", (below(2) == 0 ? 1 : -1) * std::pow(10.0, -static_cast<double>(below(300) + 1)) * 6.789);
    }
    return text;
  }

  // What comes between two fields of a record: mostly blanks, sometimes a
  // comma or a tab. Next to an empty field it is a comma, or the field
  // would not be one.
  std::string between(const std::string& field, const std::string& next) {
    if (field.empty() || next.empty()) return ",";
    const std::uint64_t pick = below(20);
    if (pick == 0) return ",";
    if (pick == 1) return " , ";
    if (pick == 2) return "\t";
    return std::string(1 + below(3), ' ');
  }

  // The end of a record line: CR LF mostly, a lone LF or CR now and then,
  // with trailing blanks at times.
  std::string lineEnd() {
    const std::uint64_t pick = below(20);
    std::string end = pick == 0 ? "  " : "";
    if (pick == 1) return end + "\n";
    if (pick == 2) return end + "\r";
    return end + "\r\n";
  }

 private:
  std::mt19937_64 random_;
};

// A catalogue of `fieldsPerRecord` fields a record from `columns`.
struct Column {
  double low, high;
  std::initializer_list<const char*> specials;
};

std::string catalogue(std::uint64_t seed, std::initializer_list<Column> columns) {
  FieldGenerator generate(seed);
  std::string text = std::to_string(kRecords) + "\r\n";
  std::vector<std::string> fields;
  for (int record = 0; record < kRecords; ++record) {
    fields.clear();
    for (const Column& column : columns) fields.push_back(generate.field(column.low, column.high, column.specials));
    for (std::size_t i = 0; i < fields.size(); ++i) {
      text += fields[i];
      if (i + 1 < fields.size()) text += generate.between(fields[i], fields[i + 1]);
    }
    // An empty last field is the line end itself, after the comma before it.
    text += generate.lineEnd();
  }
  return text;
}

std::string usgsCatalogue() {
  return catalogue(20261213, {{0, 360, {"0", "90", "180", "270", "360", "-0", "90.5"}},
                              {0, 90, {"0", "90", "-0", "0.5", "89.999999999999"}},
                              {-180, 180, {"-180", "0", "180", "-0", "90", "-90", "1E-3"}}});
}

std::string faultSlipCatalogue() {
  return catalogue(19700101, {{0, 90, {"0", "90", "-0", "60"}},
                              {0, 360, {"0", "360", "180", "-0", "0.1"}},
                              {-90, 90, {"0", "-0", "90", "-90", "1E-7"}},
                              {0, 360, {"0", "360", "180", "-0", "359.99999999999999"}}});
}

std::string expectedPath(const char* name) { return std::string(CONVERT_TEST_DATA) + "/" + name; }

std::string readFile(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, got);
    std::fclose(f);
  }
  return bytes;
}

using Conversion = void (*)(textrec::SlotTable&, textrec::WindowTarget&, const RunFiles&, RunProgress&);

struct CatalogueCase {
  const char* name;
  std::string (*input)();
  Conversion conversion;
  const char* expected;  // in data/
};
void PrintTo(const CatalogueCase& c, std::ostream* os) { *os << c.name; }

class CatalogueBytes : public testing::TestWithParam<CatalogueCase> {};

TEST_P(CatalogueBytes, AreThoseOfTheKeptOutput) {
  const CatalogueCase& c = GetParam();
  testsupport::TempFolder folder;
  folder.write("in.txt", c.input());
  textrec::SlotTable slots;
  slots.openInput(kInputSlot, folder.pathOf("in.txt"));
  slots.openOutput(kOutputSlot, folder.pathOf("out.txt"));
  RecordingWindow window;
  RunProgress progress;
  c.conversion(slots, window, {"in.txt", "out.txt"}, progress);
  EXPECT_EQ(progress.record, static_cast<std::uint64_t>(kRecords));
  const std::string written = folder.read("out.txt");

  if (std::getenv("ORVANTA_WRITE_EXPECTED") != nullptr) {
    std::FILE* f = std::fopen(expectedPath(c.expected).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(written.data(), 1, written.size(), f);
    std::fclose(f);
  }
  const std::string expected = readFile(expectedPath(c.expected));
  ASSERT_FALSE(expected.empty()) << "no file " << c.expected;
  // Compared line by line first, so that a difference names its line.
  std::size_t line = 1, at = 0;
  while (at < expected.size() && at < written.size()) {
    const std::size_t endExpected = expected.find('\n', at);
    const std::size_t endWritten = written.find('\n', at);
    const std::string_view a = std::string_view(expected).substr(at, endExpected - at);
    const std::string_view b = std::string_view(written).substr(at, endWritten - at);
    ASSERT_EQ(b, a) << "line " << line;
    if (endExpected == std::string::npos) break;
    at = endExpected + 1;
    ++line;
  }
  EXPECT_EQ(written.size(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Catalogues, CatalogueBytes,
    testing::Values(CatalogueCase{"UsgsToFaultSlip", &usgsCatalogue, &usgsToFaultSlip, "catalogue_fault_slip.txt"},
                    CatalogueCase{"FaultSlipToPseudoFocal", &faultSlipCatalogue, &faultSlipToPseudoFocal,
                                  "catalogue_pseudo_focal.txt"}),
    [](const testing::TestParamInfo<CatalogueCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvanta::convert
