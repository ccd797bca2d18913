// QuakeML documents: the one reader that needs Qt (QXmlStreamReader, from
// QtCore); the rest of the library stays free of it.
#pragma once

#include <istream>
#include <string_view>

#include "suitefiles/ImportFocal.h"

namespace orvanta::suitefiles::detail {

// Reads a QuakeML 1.2 document from `in` as a stream of events (never as a
// tree): each event's preferred focal mechanism, else its first; in it the
// plane `options.plane`, else the one nodalPlanes@preferredPlane names,
// else plane 1. Events without a focal mechanism are counted in
// withoutMechanism. A document that is not well-formed fails with the line
// and column the XML reader gives; an event whose chosen plane lacks a
// value or holds a bad one fails, or with skipBad is warned about and left
// out.
ImportTally readQuakeMl(std::istream& in, std::string_view name, const FocalOptions& options, const FocalSink& sink,
                        const Warning& warn);

}  // namespace orvanta::suitefiles::detail
