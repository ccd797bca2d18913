// QuakeML 1.2, as the schema of the Basic Event Description
// (http://quakeml.org/xmlns/bed/1.2) describes it: eventParameters holds
// events; an event holds preferredFocalMechanismID and focalMechanism
// elements (publicID attribute); a focalMechanism holds nodalPlanes
// (preferredPlane attribute, 1 or 2) with nodalPlane1 and nodalPlane2, each
// holding strike, dip and rake as RealQuantity: value, uncertainty, ...
// Angles in degrees, rake as in Aki and Richards.
//
// Quirks tolerated: elements are matched by their local name in any
// namespace (services add their own attributes and elements, which are
// skipped); a preferredFocalMechanismID that names no focal mechanism of
// its event falls back to the first; a preferredPlane other than 1 or 2 is
// ignored; blanks around numbers.
//
// Bounds, so that a hostile or broken document cannot take the memory:
// the reader is fed in blocks and a start tag, text or other token that
// does not end within kLongestToken bytes fails, elements nested deeper
// than kDeepest fail, and a text the reader keeps (an identifier, a value)
// longer than kLongestText characters fails, each naming line and column.
// Of an event's focal mechanisms only what the choice needs is kept: the
// first, the one preferredFocalMechanismID names once it is known, and
// while it is not, at most kPendingMechanisms others that it may name.
//
// Besides the planes, each event's preferred origin (else its first:
// latitude, longitude, depth in metres), preferred magnitude (else its
// first) and the chosen mechanism's momentTensor/tensor (Mrr ... Mtp, N m)
// are kept where they read; at most kPendingMechanisms origins and as many
// magnitudes an event.
#include "ImportQuakeMl.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ImportText.h"
#include "suitefiles/ImportNotation.h"

namespace orvanta::suitefiles::detail {
namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kLongestToken = 1 << 20;   // bytes
constexpr int kDeepest = 100;                    // QuakeML itself needs about 10
constexpr qsizetype kLongestText = 1024;         // characters; QuakeML's identifiers have at most 255
constexpr std::size_t kPendingMechanisms = 1000;

struct Where {
  qint64 line = 0;
  qint64 column = 0;
};

struct Quantity {
  std::optional<std::string> text;  // the value's text as written
  Where where;
};

struct Plane {
  Quantity strike, dip, rake;
  bool present = false;
};

struct Mechanism {
  std::string id;
  std::array<Plane, 2> planes;
  int preferredPlane = 0;
  Where where;
  std::optional<std::array<double, 6>> tensor;  // momentTensor/tensor, N m
};

// An origin or a magnitude: its id and the values read (NaN when absent).
struct Described {
  std::string id;
  std::array<double, 3> values{};
};

// What the choice of an event's mechanism needs, kept as the event is read.
struct Event {
  std::string id;
  std::optional<std::string> preferredMechanism;  // once its element has been read
  std::optional<Mechanism> first;
  std::optional<Mechanism> preferred;             // the last that preferredMechanism names
  std::vector<Mechanism> pending;                 // that it may name, while it is unknown
  bool pendingDropped = false;                    // more came than kPendingMechanisms
  Where where;

  void add(Mechanism&& mechanism) {
    if (!first) {
      first = std::move(mechanism);
    } else if (preferredMechanism) {
      if (!preferredMechanism->empty() && mechanism.id == *preferredMechanism) preferred = std::move(mechanism);
    } else if (!mechanism.id.empty()) {
      if (pending.size() < kPendingMechanisms) {
        pending.push_back(std::move(mechanism));
      } else {
        pendingDropped = true;
      }
    }
  }

  void namePreferred(std::string&& name) {
    preferredMechanism = std::move(name);
    preferred.reset();
    for (Mechanism& m : pending)
      if (!preferredMechanism->empty() && m.id == *preferredMechanism) preferred = std::move(m);
    pending.clear();
    pending.shrink_to_fit();
  }

  std::string preferredOrigin, preferredMagnitude;
  std::vector<Described> origins;     // latitude, longitude, depth (m)
  std::vector<Described> magnitudes;  // mag
};

class QuakeMlReader {
 public:
  QuakeMlReader(std::istream& in, std::string_view name, const FocalOptions& options, const FocalSink& sink,
                const Warning& warn)
      : in_(in), name_(name), options_(options), sink_(sink), warn_(warn), block_(kBlock, '\0') {}

  ImportTally read() {
    if (nextStartElement() && xml_.name() != u"quakeml")
      xml_.raiseError(QStringLiteral("expected a QuakeML document, whose root element is quakeml"));
    while (!xml_.atEnd() && !xml_.hasError()) {
      next();
      if (xml_.isStartElement() && xml_.name() == u"event") readEvent();
    }
    if (xml_.hasError()) {
      throw RuntimeError(ErrorKind::InvalidProcedureCall,
                         at({xml_.lineNumber(), xml_.columnNumber()}) + xml_.errorString().toStdString());
    }
    return tally_;
  }

 private:
  std::string at(const Where& where) const {
    return quotedText(name_) + ", line " + std::to_string(where.line) + ", column " + std::to_string(where.column) +
           ": ";
  }
  Where here() const { return {xml_.lineNumber(), xml_.columnNumber()}; }

  [[noreturn]] void tooMuch(const std::string& what) const {
    throw RuntimeError(ErrorKind::OutOfStringSpace, at(here()) + what);
  }

  // The next token, the reader fed block by block from the stream as it
  // asks for more. A read error of the stream fails naming the input.
  QXmlStreamReader::TokenType next() {
    for (;;) {
      const QXmlStreamReader::TokenType type = xml_.readNext();
      if (type != QXmlStreamReader::Invalid || xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError ||
          ended_) {
        fedSinceToken_ = 0;
        if (type == QXmlStreamReader::StartElement && ++depth_ > kDeepest)
          tooMuch("elements nested deeper than " + std::to_string(kDeepest));
        if (type == QXmlStreamReader::EndElement) --depth_;
        return type;
      }
      if (fedSinceToken_ >= kLongestToken)
        tooMuch("a tag, text or other part of the document longer than " + std::to_string(kLongestToken) +
                " bytes");
      in_.read(block_.data(), static_cast<std::streamsize>(block_.size()));
      const auto got = static_cast<std::size_t>(in_.gcount());
      if (in_.bad())
        throw RuntimeError(ErrorKind::PathFileAccessError, quotedText(name_) + ": the file could not be read");
      if (got == 0) {
        ended_ = true;
        continue;
      }
      fedSinceToken_ += got;
      xml_.addData(QByteArray(block_.data(), static_cast<qsizetype>(got)));
    }
  }

  // As QXmlStreamReader::readNextStartElement: true at the next child's
  // start, false at the end of the current element (or an error).
  bool nextStartElement() {
    while (!xml_.hasError()) {
      const QXmlStreamReader::TokenType type = next();
      if (type == QXmlStreamReader::StartElement) return true;
      if (type == QXmlStreamReader::EndElement || type == QXmlStreamReader::EndDocument ||
          type == QXmlStreamReader::Invalid)
        return false;
    }
    return false;
  }

  // Past the end of the current element, its children read and dropped.
  void skipElement() {
    int depth = 1;
    while (depth > 0 && !xml_.hasError()) {
      const QXmlStreamReader::TokenType type = next();
      if (type == QXmlStreamReader::StartElement) ++depth;
      if (type == QXmlStreamReader::EndElement) --depth;
      if (type == QXmlStreamReader::EndDocument || type == QXmlStreamReader::Invalid) return;
    }
  }

  // The text of the current element, blanks around it trimmed; at most
  // kLongestText characters.
  std::string elementText() {
    QString text;
    while (!xml_.hasError()) {
      const QXmlStreamReader::TokenType type = next();
      if (type == QXmlStreamReader::Characters || type == QXmlStreamReader::EntityReference) {
        text += xml_.text();
        if (text.size() > kLongestText)
          tooMuch("a text longer than " + std::to_string(kLongestText) + " characters where an identifier or value goes");
      } else if (type == QXmlStreamReader::StartElement) {
        xml_.raiseError(QStringLiteral("Expected character data."));
      } else if (type != QXmlStreamReader::Comment && type != QXmlStreamReader::ProcessingInstruction) {
        break;
      }
    }
    return text.trimmed().toStdString();
  }

  std::string attribute(const char* name) const {
    const QStringView value = xml_.attributes().value(QLatin1String(name));
    if (value.size() > kLongestText)
      tooMuch("an attribute " + std::string(name) + " longer than " + std::to_string(kLongestText) + " characters");
    return value.toString().toStdString();
  }

  void readEvent() {
    Event event;
    event.where = here();
    event.id = attribute("publicID");
    while (nextStartElement()) {
      if (xml_.name() == u"preferredFocalMechanismID") {
        event.namePreferred(elementText());
      } else if (xml_.name() == u"preferredOriginID") {
        event.preferredOrigin = elementText();
      } else if (xml_.name() == u"preferredMagnitudeID") {
        event.preferredMagnitude = elementText();
      } else if (xml_.name() == u"origin") {
        Described origin = readDescribed({u"latitude", u"longitude", u"depth"});
        if (event.origins.size() < kPendingMechanisms) event.origins.push_back(std::move(origin));
      } else if (xml_.name() == u"magnitude") {
        Described magnitude = readDescribed({u"mag", u"-", u"-"});
        if (event.magnitudes.size() < kPendingMechanisms) event.magnitudes.push_back(std::move(magnitude));
      } else if (xml_.name() == u"focalMechanism") {
        event.add(readFocalMechanism());
      } else {
        skipElement();
      }
    }
    if (!xml_.hasError()) endEvent(event);
  }

  Mechanism readFocalMechanism() {
    Mechanism mechanism;
    mechanism.where = here();
    mechanism.id = attribute("publicID");
    while (nextStartElement()) {
      if (xml_.name() == u"nodalPlanes") {
        const std::string preferred = attribute("preferredPlane");
        if (preferred == "1" || preferred == "2") mechanism.preferredPlane = preferred == "1" ? 1 : 2;
        while (nextStartElement()) {
          if (xml_.name() == u"nodalPlane1") {
            mechanism.planes[0] = readPlane();
          } else if (xml_.name() == u"nodalPlane2") {
            mechanism.planes[1] = readPlane();
          } else {
            skipElement();
          }
        }
      } else if (xml_.name() == u"momentTensor") {
        while (nextStartElement()) {
          if (xml_.name() == u"tensor") {
            const Described t = readDescribed({u"Mrr", u"Mtt", u"Mpp"}, {u"Mrt", u"Mrp", u"Mtp"});
            if (std::all_of(t.values.begin(), t.values.end(), [](double v) { return std::isfinite(v); }) &&
                std::all_of(extra_.begin(), extra_.end(), [](double v) { return std::isfinite(v); }))
              mechanism.tensor = std::array<double, 6>{t.values[0], t.values[1], t.values[2],
                                                       extra_[0], extra_[1], extra_[2]};
          } else {
            skipElement();
          }
        }
      } else {
        skipElement();
      }
    }
    return mechanism;
  }

  // The values of up to six RealQuantity children named in `first` (into
  // the result) and `second` (into extra_), NaN where absent or unreadable;
  // the publicID attribute.
  Described readDescribed(std::array<std::u16string_view, 3> first, std::array<std::u16string_view, 3> second = {}) {
    Described out;
    out.id = attribute("publicID");
    out.values.fill(std::numeric_limits<double>::quiet_NaN());
    extra_.fill(std::numeric_limits<double>::quiet_NaN());
    while (nextStartElement()) {
      double* into = nullptr;
      for (std::size_t k = 0; k < 3; ++k) {
        if (xml_.name() == first[k]) into = &out.values[k];
        if (!second[k].empty() && xml_.name() == second[k]) into = &extra_[k];
      }
      if (into == nullptr) {
        skipElement();
        continue;
      }
      const Quantity q = readQuantity();
      if (q.text) {
        const Read<double> number = readNumber(*q.text);
        if (number.ok()) *into = number.value;
      }
    }
    return out;
  }

  Plane readPlane() {
    Plane plane;
    plane.present = true;
    while (nextStartElement()) {
      if (xml_.name() == u"strike") {
        plane.strike = readQuantity();
      } else if (xml_.name() == u"dip") {
        plane.dip = readQuantity();
      } else if (xml_.name() == u"rake") {
        plane.rake = readQuantity();
      } else {
        skipElement();
      }
    }
    return plane;
  }

  Quantity readQuantity() {
    Quantity quantity;
    quantity.where = here();
    while (nextStartElement()) {
      if (xml_.name() == u"value") {
        quantity.where = here();
        quantity.text = elementText();
      } else {
        skipElement();
      }
    }
    return quantity;
  }

  // The record of an event, or why it has none.
  void endEvent(const Event& event) {
    if (!event.first) {
      ++tally_.withoutMechanism;
      return;
    }
    if (event.preferredMechanism && !event.preferred && event.pendingDropped) {
      return fail(event.where, "event " + quotedText(event.id) + " lists more than " +
                                   std::to_string(kPendingMechanisms + 1) +
                                   " focal mechanisms before its preferredFocalMechanismID " +
                                   quotedText(*event.preferredMechanism) + ", which names none of those kept");
    }
    const Mechanism* chosen = event.preferred ? &*event.preferred : &*event.first;
    const int planeNumber =
        options_.plane != 0 ? options_.plane : (chosen->preferredPlane != 0 ? chosen->preferredPlane : 1);
    const Plane& plane = chosen->planes[static_cast<std::size_t>(planeNumber - 1)];
    const std::string whose = "event " + quotedText(event.id) + ", focal mechanism " + quotedText(chosen->id) +
                              ", nodal plane " + std::to_string(planeNumber);
    if (!plane.present) return fail(chosen->where, whose + " is missing");

    std::array<double, 3> values{};
    const std::array<std::pair<const Quantity*, ColumnRole>, 3> parts = {
        {{&plane.strike, ColumnRole::Strike}, {&plane.dip, ColumnRole::Dip}, {&plane.rake, ColumnRole::Rake}}};
    static constexpr std::array<const char*, 3> kNames = {"strike", "dip", "rake"};
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const Quantity& q = *parts[i].first;
      if (!q.text) return fail(q.where.line != 0 ? q.where : chosen->where, whose + " has no " + kNames[i] + " value");
      Read<double> number = readNumber(*q.text);
      if (number.ok()) number.problem = checkRange(parts[i].second, number.value);
      if (!number.ok()) {
        return fail(q.where, whose + ", " + kNames[i] + ' ' + quotedText(*q.text) + ' ' +
                                 std::string(problemText(number.problem)) +
                                 std::string(number.problem == FieldProblem::OutOfRange ? rangeText(parts[i].second)
                                                                                        : ""),
                    kindOf(number.problem));
      }
      values[i] = number.value;
    }
    FocalRecord record{dipDirectionFromStrike(values[0]), values[1], values[2]};
    record.tensor = chosen->tensor;
    const auto preferred = [](const std::vector<Described>& all, const std::string& id) -> const Described* {
      for (const Described& d : all)
        if (!id.empty() && d.id == id) return &d;
      return all.empty() ? nullptr : &all.front();
    };
    if (const Described* origin = preferred(event.origins, event.preferredOrigin)) {
      record.place.latitude = origin->values[0];
      record.place.longitude = origin->values[1];
      record.place.depth = origin->values[2] / 1000;  // metres in QuakeML
    }
    if (const Described* magnitude = preferred(event.magnitudes, event.preferredMagnitude))
      record.place.magnitude = magnitude->values[0];
    sink_(record);
    ++tally_.written;
  }

  void fail(const Where& where, const std::string& what, ErrorKind kind = ErrorKind::InvalidProcedureCall) {
    RuntimeError error(kind, at(where) + what);
    if (!options_.skipBad) throw error;
    warn_(error);
    ++tally_.skippedBad;
  }

  std::istream& in_;
  QXmlStreamReader xml_;
  std::string_view name_;
  const FocalOptions& options_;
  const FocalSink& sink_;
  const Warning& warn_;
  std::string block_;
  std::size_t fedSinceToken_ = 0;
  bool ended_ = false;  // the stream gave all it holds
  int depth_ = 0;
  ImportTally tally_;
  std::array<double, 3> extra_{};
};

}  // namespace

ImportTally readQuakeMl(std::istream& in, std::string_view name, const FocalOptions& options, const FocalSink& sink,
                        const Warning& warn) {
  QuakeMlReader reader(in, name, options, sink, warn);
  return reader.read();
}

}  // namespace orvanta::suitefiles::detail
