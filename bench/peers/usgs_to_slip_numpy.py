"""usgs-to-slip's formula as a numpy user would write it from the converter's
help: the special values moved off, the slip axis, plunge and trend rounded
to whole degrees with halves up. A reference peer for bench/python_bench.py,
not part of the suite.

    usgs_to_slip(dip_direction, dip, rake) -> dip, dip_direction, plunge, trend
"""
import numpy as np


def usgs_to_slip(dd, d, r):
    r = np.select([r == -180, r == 0, r == 180], [-179.5, 1.0, 179.5], r)
    d = np.select([d == 0, d == 90], [1.0, 89.0], d)
    dd = np.select([dd == 0, dd == 90, dd == 180, dd == 270, dd == 360], [1.0, 89.0, 181.0, 269.0, 359.0], dd)
    x = np.where(r <= 90, r + 90, r - 270)
    a = np.arctan(np.tan(np.radians(x)) / np.cos(np.radians(d)))
    t = np.where(r > 0, dd + 180, dd) - np.degrees(a)
    q = np.degrees(np.arctan(np.tan(np.radians(d)) * np.cos(a)))
    p = np.where(r > 0, -q, q)
    t = np.where(t > 360, t - 360, t)
    t = np.where(t < 0, t + 360, t)
    return d, dd, np.floor(p + 0.5), np.floor(t + 0.5)
