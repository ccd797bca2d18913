// Inputs that fail or that would take the memory: a read error at the start
// or in the middle of a catalogue is a failure naming the input, never its
// end; a QuakeML document nested without end, with a tag or text of
// megabytes, or with an event of thousands of focal mechanisms fails
// clearly or is read keeping only what the choice of mechanism needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <ios>
#include <istream>
#include <regex>
#include <sstream>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "suitefiles/ImportFaults.h"
#include "suitefiles/ImportFocal.h"

namespace orvanta::suitefiles {
namespace {

// The bytes of `text` up to `failAt`, then a read error as a file's stream
// buffer gives one on EIO: it throws, and the stream that reads sets its
// badbit.
class FailingBuffer : public std::streambuf {
 public:
  FailingBuffer(std::string text, std::size_t failAt) : text_(std::move(text)), failAt_(failAt) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (given_ >= failAt_) throw std::ios_base::failure("read error", std::error_code(EIO, std::generic_category()));
    const std::size_t n = std::min({std::size_t{4096}, failAt_ - given_, text_.size() - given_});
    if (n == 0) return traits_type::eof();
    char* begin = text_.data() + given_;
    setg(begin, begin, begin + n);
    given_ += n;
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string text_;
  std::size_t failAt_;
  std::size_t given_ = 0;
};

std::string repeated(const std::string& unit, std::size_t atLeast) {
  std::string text;
  while (text.size() < atLeast) text += unit;
  return text;
}

const std::string kNdkRecord =
    "PDE  2005/01/01 01:20:05.4  13.78  -88.78 193.1 5.0 0.0 EL SALVADOR             \n"
    "C200501010120A   B:  4    4  40 S: 27   33  50 M:  0    0   0 CMT: 1 TRIHD:  0.6\n"
    "CENTROID:     -0.3 0.9  13.76 0.06  -89.08 0.09 162.8 12.5 FREE S-20050322125201\n"
    "23  0.838 0.201 -0.005 0.231 -0.833 0.270  1.050 0.121 -0.369 0.161  0.044 0.240\n"
    "V10   1.581 56  12  -0.537 23 140  -1.044 24 241   1.312   9 29  142 133 72   66\n";

std::string quakeMlEvent(int number) {
  return "<event publicID=\"e" + std::to_string(number) +
         "\"><focalMechanism publicID=\"m\"><nodalPlanes><nodalPlane1><strike><value>300</value></strike>"
         "<dip><value>45</value></dip><rake><value>-90</value></rake></nodalPlane1></nodalPlanes>"
         "</focalMechanism></event>\n";
}

std::string quakeMl(const std::string& events) {
  return "<?xml version=\"1.0\"?>\n<quakeml><eventParameters>\n" + events + "</eventParameters></quakeml>\n";
}

// Some 30,000 records of each reader, read up to an error at byte 0 or
// after 100 KB: the import fails naming the input, as the converter
// reports a read error.
TEST(ImportFaultsOfTheInput, AReadErrorIsAFailureNamingTheInputNotItsEnd) {
  using Read = std::function<ImportTally(std::istream&)>;
  const auto focal = [](FocalFormat format) -> Read {
    return [format](std::istream& in) {
      return readFocalSolutions(in, "catalogue", {format, 0, false}, [](const FocalRecord&) {}, {});
    };
  };
  struct ReadCase {
    const char* what;
    std::string text;
    Read read;
  };
  std::string events;
  for (int i = 0; events.size() < 3'000'000; ++i) events += quakeMlEvent(i);
  const ReadCase cases[] = {
      {"sdr", repeated("300 45 -90\n", 300'000), focal(FocalFormat::Sdr)},
      {"ndk", repeated(kNdkRecord, 3'000'000), focal(FocalFormat::Ndk)},
      {"quakeml", quakeMl(events), focal(FocalFormat::QuakeMl)},
      {"field faults", repeated("N30E 61SE 80S\n", 300'000),
       [](std::istream& in) {
         return readFieldFaults(in, "catalogue", {Sense::Normal, false}, [](const convert::FaultSlip&) {}, {});
       }},
  };
  for (const ReadCase& c : cases) {
    for (const std::size_t failAt : {std::size_t{0}, std::size_t{100 * 1024}}) {
      SCOPED_TRACE(std::string(c.what) + ", error at byte " + std::to_string(failAt));
      FailingBuffer buffer(c.text, failAt);
      std::istream in(&buffer);
      try {
        const ImportTally tally = c.read(in);
        ADD_FAILURE() << "no failure; " << tally.written << " records";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::PathFileAccessError);
        EXPECT_EQ(e.detail(), "\"catalogue\": the file could not be read");
      }
    }
    // Read whole, the same text gives its records.
    FailingBuffer whole(c.text, c.text.size() + 1);
    std::istream in(&whole);
    EXPECT_GT(c.read(in).written, 1000u) << c.what;
  }
}

struct Outcome {
  std::vector<FocalRecord> records;
  std::vector<std::string> warnings;
  std::string failure;
};

Outcome readQuakeMlText(const std::string& text, bool skipBad = false) {
  std::istringstream in(text);
  Outcome outcome;
  try {
    readFocalSolutions(
        in, "events.xml", {FocalFormat::QuakeMl, 0, skipBad}, [&](const FocalRecord& r) { outcome.records.push_back(r); },
        [&](const RuntimeError& e) { outcome.warnings.push_back(e.detail()); });
  } catch (const RuntimeError& e) {
    outcome.failure = e.detail();
  }
  return outcome;
}

// A document that would take the memory without bound fails at once with
// the line and column where it went too far.
TEST(ImportFaultsOfTheInput, QuakeMlNestingAndLongTextsAreBounded) {
  struct BoundCase {
    const char* what;
    std::string text;
    const char* failure;  // a regular expression
  };
  std::string deep = quakeMl("<event publicID=\"e\">" + repeated("<extra>", 150 * 7) +
                             repeated("</extra>", 150 * 8) + "</event>\n");
  const BoundCase cases[] = {
      {"nested 150 deep", deep, "^\"events.xml\", line 3, column [0-9]+: elements nested deeper than 100$"},
      {"an attribute of 2 MB",
       quakeMl("<event publicID=\"e\" note=\"" + std::string(2 << 20, 'a') + "\"></event>\n"),
       "^\"events.xml\", line 3, column [0-9]+: a tag, text or other part of the document longer than 1048576 "
       "bytes$"},
      {"a text of 2 MB in an element the reader skips",
       quakeMl("<event publicID=\"e\"><description>" + std::string(2 << 20, 'a') + "</description></event>\n"),
       "^\"events.xml\", line 3, column [0-9]+: a tag, text or other part of the document longer than 1048576 "
       "bytes$"},
      {"a value of 2,000 characters",
       quakeMl("<event publicID=\"e\"><focalMechanism><nodalPlanes><nodalPlane1><strike><value>" +
               std::string(2000, '1') + "</value></strike></nodalPlane1></nodalPlanes></focalMechanism></event>\n"),
       "^\"events.xml\", line 3, column [0-9]+: a text longer than 1024 characters where an identifier or value "
       "goes$"},
      {"an identifier of 2,000 characters",
       quakeMl("<event publicID=\"" + std::string(2000, 'e') + "\"></event>\n"),
       "^\"events.xml\", line 3, column [0-9]+: an attribute publicID longer than 1024 characters$"},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = readQuakeMlText(c.text);
    EXPECT_TRUE(std::regex_search(outcome.failure, std::regex(c.failure))) << outcome.failure.substr(0, 300);
  }
  // Within the bounds, the same shapes read.
  const Outcome within = readQuakeMlText(quakeMl(
      "<event publicID=\"e\">" + repeated("<extra>", 90 * 7) + repeated("</extra>", 90 * 8) +
      "<description>" + std::string(100'000, 'a') + "</description></event>\n" + quakeMlEvent(1)));
  EXPECT_EQ(within.failure, "");
  EXPECT_EQ(within.records.size(), 1u);
}

// One event with thousands of focal mechanisms, each of its own strike: the
// preferred one is found wherever preferredFocalMechanismID stands, with
// only the first mechanism and at most a thousand others kept while it is
// not known; one named after more than that many is an error that says so,
// never a wrong choice.
TEST(ImportFaultsOfTheInput, QuakeMlKeepsOnlyTheMechanismsTheChoiceNeeds) {
  const auto mechanism = [](int i) {
    return "<focalMechanism publicID=\"m" + std::to_string(i) +
           "\"><nodalPlanes><nodalPlane1><strike><value>" + std::to_string(i % 360) +
           "</value></strike><dip><value>45</value></dip><rake><value>0</value></rake></nodalPlane1>"
           "</nodalPlanes></focalMechanism>\n";
  };
  constexpr int kMechanisms = 5000;
  std::string all;
  for (int i = 0; i < kMechanisms; ++i) all += mechanism(i);
  const auto preferred = [](int i) { return "<preferredFocalMechanismID>m" + std::to_string(i) + "</preferredFocalMechanismID>\n"; };
  struct ChoiceCase {
    const char* what;
    std::string event;
    double dipDirection;  // -1: a failure
  };
  const ChoiceCase cases[] = {
      {"none preferred: the first", all, 90},
      {"preferred named first", preferred(4321) + all, dipDirectionFromStrike(4321 % 360)},
      {"preferred named last, among the first thousand", all + preferred(700), dipDirectionFromStrike(700 % 360)},
      {"preferred named last, past the first thousand", all + preferred(4321), -1},
      {"preferred naming none: the first", preferred(99999) + all, 90},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = readQuakeMlText(quakeMl("<event publicID=\"big\">\n" + c.event + "</event>\n"));
    if (c.dipDirection < 0) {
      EXPECT_TRUE(std::regex_search(outcome.failure,
                                    std::regex("^\"events.xml\", line 3, column [0-9]+: event \"big\" lists more than "
                                               "1001 focal mechanisms before its preferredFocalMechanismID \"m4321\"")))
          << outcome.failure;
      continue;
    }
    EXPECT_EQ(outcome.failure, "");
    ASSERT_EQ(outcome.records.size(), 1u);
    EXPECT_EQ(outcome.records[0].dipDirection, c.dipDirection);
  }
}

}  // namespace
}  // namespace orvanta::suitefiles
