# The same conversion as usgs_to_slip.awk without the print zones: the four
# numbers of a record separated by one blank, as an awk user writing for
# other programs would print them. A reference peer for bench/compare.sh,
# not part of the suite: the least an awk program of this conversion does.
BEGIN { pi = 4 * atan2(1, 1); RS = "\r?\n"; ORS = "\r\n" }
NR == 1 { n = $1; print n; next }
k < n {
  dd = $1 + 0; d = $2 + 0; r = $3 + 0; k++
  if (r == -180) r = -179.5; else if (r == 0) r = 1; else if (r == 180) r = 179.5
  if (d == 0) d = 1; else if (d == 90) d = 89
  if (dd == 0) dd = 1; else if (dd == 90) dd = 89; else if (dd == 180) dd = 181
  else if (dd == 270) dd = 269; else if (dd == 360) dd = 359
  x = (r <= 90) ? r + 90 : r - 270
  xr = x * pi / 180; dr = d * pi / 180
  a = atan2(sin(xr) / cos(xr) / cos(dr), 1)
  t = (r > 0) ? (dd + 180) - a * 180 / pi : dd - a * 180 / pi
  q = atan2(sin(dr) / cos(dr) * cos(a), 1) * 180 / pi
  p = (r > 0) ? -q : q
  if (t > 360) t -= 360
  if (t < 0) t += 360
  print d, dd, int(p + 0.5) - (p + 0.5 < int(p + 0.5)), int(t + 0.5) - (t + 0.5 < int(t + 0.5))
}
