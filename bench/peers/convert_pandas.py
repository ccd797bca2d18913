"""The two conversions as a numpy/pandas user would write them: read the
table with read_csv, compute with vectorised formulas, write with savetxt.
A reference peer for bench/compare.sh, not part of the suite.

    python3 convert_pandas.py usgs-to-slip IN OUT
    python3 convert_pandas.py slip-to-focal IN OUT
"""
import sys

import numpy as np
import pandas as pd


def usgs_to_slip(table):
    dd, d, r = (table[c].to_numpy(dtype=float) for c in range(3))
    r = np.select([r == -180, r == 0, r == 180], [-179.5, 1, 179.5], r)
    d = np.select([d == 0, d == 90], [1, 89], d)
    dd = np.select([dd == 0, dd == 90, dd == 180, dd == 270, dd == 360], [1, 89, 181, 269, 359], dd)
    x = np.where(r <= 90, r + 90, r - 270)
    a = np.arctan(np.tan(x * np.pi / 180) / np.cos(d * np.pi / 180))
    t = np.where(r > 0, (dd + 180) - np.degrees(a), dd - np.degrees(a))
    q = np.degrees(np.arctan(np.tan(d * np.pi / 180) * np.cos(a)))
    p = np.where(r > 0, -q, q)
    t = np.where(t > 360, t - 360, t)
    t = np.where(t < 0, t + 360, t)
    return np.column_stack([d, dd, np.floor(p + 0.5), np.floor(t + 0.5)])


def slip_to_focal(table):
    d, dd, p, t = (table[c].to_numpy(dtype=float) for c in range(4))
    d2 = 90 - np.abs(p)
    dd2 = np.where(p <= 0, t, t - 180)
    dd2 = np.where(dd2 < 0, dd2 + 360, dd2)
    p2 = np.where(p > 0, 90 - d, -(90 - d))
    t2 = np.where(p <= 0, dd, dd - 180)
    t2 = np.where(t2 < 0, t2 + 360, t2)
    out = np.empty((2 * len(d), 4))
    out[0::2] = np.column_stack([d, dd, p, t])
    out[1::2] = np.column_stack([d2, dd2, p2, t2])
    return out


def main():
    mode, source, target = sys.argv[1:4]
    with open(source) as f:
        count = float(f.readline())
    table = pd.read_csv(source, sep=r"\s+", skiprows=1, header=None, engine="c")
    if mode == "usgs-to-slip":
        out, total = usgs_to_slip(table), count
    else:
        out, total = slip_to_focal(table), 2 * count
    np.savetxt(target, out, fmt="%-13.15g", delimiter=" ", newline="\r\n", header="%g" % total, comments="")


if __name__ == "__main__":
    main()
