// The suite's trigonometry of angles in degrees: the one helper that the
// stereonet (lines and planes into vectors) and whatever else turns a
// record's angles into sines and cosines share, so that every layer gets
// the same bits for the same angle.
//
// The sine and cosine are taken of the angle brought within 45 degrees of
// a multiple of 90 (exactly: 90 q is a whole number within 45 of the angle,
// and the difference of two such numbers is exact), then summed by their
// Taylor series to the 17th and 18th powers, which lie within 1e-19 of the
// functions within 45 degrees; Horner's rule adds an ulp or two. As close
// as the C library's functions, without their general argument reduction,
// and a right angle gives exact zeros and ones. Built without fused
// multiply-add (convert_core is), so the bits are those of every build.
//
// The converter's slip axis keeps the library's tan, cos and atan: its
// printed digits are fixed by them, and series like these, with the checks
// that a result lies clear of where its rounded digits turn, measured 93
// against the library's 98 ns a record: not worth a second way.
#pragma once

namespace orvanta::convert {

struct SineCosine {
  double sin = 0;
  double cos = 1;
};

// The sine and cosine of an angle in degrees. Beyond a million turns, and
// for what is not finite, the library's of the angle turned into radians
// as degrees * pi / 180.
SineCosine sineCosine(double degrees);

}  // namespace orvanta::convert
