// Lines and planes as unit vectors: the orientation library's values
// (orientation/Orientation.h: north, east, down; trend then plunge; an axis
// shown by its lower end, a horizontal one by its end whose trend lies in
// [0, 180)), named in the stereonet's namespace.
#pragma once

#include "orientation/Orientation.h"

namespace orvanta::stereonet {

using orientation::angleBetween;
using orientation::Axis;
using orientation::cross;
using orientation::degrees;
using orientation::Direction;
using orientation::dot;
using orientation::kPi;
using orientation::length;
using orientation::planeNormal;
using orientation::radians;
using orientation::sineCosine;
using orientation::SineCosine;
using orientation::TrendPlunge;
using orientation::trendPlungeText;
using orientation::unit;
using orientation::Vector3;
using orientation::vectorOf;

}  // namespace orvanta::stereonet
