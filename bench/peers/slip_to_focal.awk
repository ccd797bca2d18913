# Fault-slip records (dip, dip direction, plunge, trend) to pseudo focal-
# plane solutions: each record echoed, then its auxiliary plane, as an awk
# user would write it. A reference peer for bench/compare.sh, not part of
# the suite.
function form(x) { return (x < 0 ? "-" : " ") (x < 0 ? -x : x) " " }
function zone(x,   s) { s = form(x); return s sprintf("%" (14 - length(s) % 14) "s", "") }
BEGIN { CONVFMT = "%.15g"; RS = "\r?\n" }
NR == 1 { n = $1; printf "%s\r\n", form(2 * n); next }
k < int(n) {
  d = $1 + 0; dd = $2 + 0; p = $3 + 0; t = $4 + 0; k++
  printf "%s%s%s%s\r\n", zone(d), zone(dd), zone(p), form(t)
  d2 = 90 - (p < 0 ? -p : p)
  dd2 = (p <= 0) ? t : t - 180; if (dd2 < 0) dd2 += 360
  p2 = (p > 0) ? 90 - d : -(90 - d)
  t2 = (p <= 0) ? dd : dd - 180; if (t2 < 0) t2 += 360
  printf "%s%s%s%s\r\n", zone(d2), zone(dd2), zone(p2), form(t2)
}
