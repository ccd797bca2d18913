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
// ignored; blanks around numbers. Besides the planes, each event's
// preferred origin (else its first: latitude, longitude, depth in metres),
// preferred magnitude (else its first) and the chosen mechanism's
// momentTensor/tensor (Mrr ... Mtp, N m) are kept where they read.
#include "ImportQuakeMl.h"

#include <QIODevice>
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

// A standard stream as a sequential device: QXmlStreamReader pulls blocks
// from it as it needs them, so the document is never held whole.
class StreamDevice : public QIODevice {
 public:
  explicit StreamDevice(std::istream& in) : in_(in) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (!in_) return 0;
    in_.read(data, static_cast<std::streamsize>(maxSize));
    return static_cast<qint64>(in_.gcount());
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::istream& in_;
};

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

struct Event {
  std::string id;
  std::string preferredMechanism;
  std::vector<Mechanism> mechanisms;
  Where where;
  std::string preferredOrigin, preferredMagnitude;
  std::vector<Described> origins;     // latitude, longitude, depth (m)
  std::vector<Described> magnitudes;  // mag
};

class QuakeMlReader {
 public:
  QuakeMlReader(std::istream& in, std::string_view name, const FocalOptions& options, const FocalSink& sink,
                const Warning& warn)
      : device_(in), name_(name), options_(options), sink_(sink), warn_(warn) {
    xml_.setDevice(&device_);
  }

  ImportTally read() {
    if (xml_.readNextStartElement() && xml_.name() != u"quakeml")
      xml_.raiseError(QStringLiteral("expected a QuakeML document, whose root element is quakeml"));
    while (!xml_.atEnd() && !xml_.hasError()) {
      xml_.readNext();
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
  std::string attribute(const char* name) const { return xml_.attributes().value(QLatin1String(name)).toString().toStdString(); }

  void readEvent() {
    Event event;
    event.where = here();
    event.id = attribute("publicID");
    while (xml_.readNextStartElement()) {
      if (xml_.name() == u"preferredFocalMechanismID") {
        event.preferredMechanism = xml_.readElementText().trimmed().toStdString();
      } else if (xml_.name() == u"preferredOriginID") {
        event.preferredOrigin = xml_.readElementText().trimmed().toStdString();
      } else if (xml_.name() == u"preferredMagnitudeID") {
        event.preferredMagnitude = xml_.readElementText().trimmed().toStdString();
      } else if (xml_.name() == u"origin") {
        event.origins.push_back(readDescribed({u"latitude", u"longitude", u"depth"}));
      } else if (xml_.name() == u"magnitude") {
        event.magnitudes.push_back(readDescribed({u"mag", u"-", u"-"}));
      } else if (xml_.name() == u"focalMechanism") {
        event.mechanisms.push_back(readFocalMechanism());
      } else {
        xml_.skipCurrentElement();
      }
    }
    if (!xml_.hasError()) endEvent(event);
  }

  Mechanism readFocalMechanism() {
    Mechanism mechanism;
    mechanism.where = here();
    mechanism.id = attribute("publicID");
    while (xml_.readNextStartElement()) {
      if (xml_.name() == u"nodalPlanes") {
        const std::string preferred = attribute("preferredPlane");
        if (preferred == "1" || preferred == "2") mechanism.preferredPlane = preferred == "1" ? 1 : 2;
        while (xml_.readNextStartElement()) {
          if (xml_.name() == u"nodalPlane1") {
            mechanism.planes[0] = readPlane();
          } else if (xml_.name() == u"nodalPlane2") {
            mechanism.planes[1] = readPlane();
          } else {
            xml_.skipCurrentElement();
          }
        }
      } else if (xml_.name() == u"momentTensor") {
        while (xml_.readNextStartElement()) {
          if (xml_.name() == u"tensor") {
            const Described t = readDescribed({u"Mrr", u"Mtt", u"Mpp"}, {u"Mrt", u"Mrp", u"Mtp"});
            if (std::all_of(t.values.begin(), t.values.end(), [](double v) { return std::isfinite(v); }) &&
                std::all_of(extra_.begin(), extra_.end(), [](double v) { return std::isfinite(v); }))
              mechanism.tensor = std::array<double, 6>{t.values[0], t.values[1], t.values[2],
                                                       extra_[0], extra_[1], extra_[2]};
          } else {
            xml_.skipCurrentElement();
          }
        }
      } else {
        xml_.skipCurrentElement();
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
    while (xml_.readNextStartElement()) {
      double* into = nullptr;
      for (std::size_t k = 0; k < 3; ++k) {
        if (xml_.name() == first[k]) into = &out.values[k];
        if (!second[k].empty() && xml_.name() == second[k]) into = &extra_[k];
      }
      if (into == nullptr) {
        xml_.skipCurrentElement();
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
    while (xml_.readNextStartElement()) {
      if (xml_.name() == u"strike") {
        plane.strike = readQuantity();
      } else if (xml_.name() == u"dip") {
        plane.dip = readQuantity();
      } else if (xml_.name() == u"rake") {
        plane.rake = readQuantity();
      } else {
        xml_.skipCurrentElement();
      }
    }
    return plane;
  }

  Quantity readQuantity() {
    Quantity quantity;
    quantity.where = here();
    while (xml_.readNextStartElement()) {
      if (xml_.name() == u"value") {
        quantity.where = here();
        quantity.text = xml_.readElementText().trimmed().toStdString();
      } else {
        xml_.skipCurrentElement();
      }
    }
    return quantity;
  }

  // The record of an event, or why it has none.
  void endEvent(const Event& event) {
    if (event.mechanisms.empty()) {
      ++tally_.withoutMechanism;
      return;
    }
    const Mechanism* chosen = &event.mechanisms.front();
    for (const Mechanism& m : event.mechanisms)
      if (!event.preferredMechanism.empty() && m.id == event.preferredMechanism) chosen = &m;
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

  StreamDevice device_;
  QXmlStreamReader xml_;
  std::string_view name_;
  const FocalOptions& options_;
  const FocalSink& sink_;
  const Warning& warn_;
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
