"""The Python module against what a numpy user would write.

    PYTHONPATH=build/bench/python python3 bench/python_bench.py [RECORDS] [FAULTS]

1. orvanta.usgs_to_slip on RECORDS (1,000,000) seeded random focal
   solutions against the numpy formula (bench/peers/usgs_to_slip_numpy.py);
   fastest of five runs each, and how many records agree exactly.
2. orvanta.invert on FAULTS (100,000) faults slipping along the resolved
   shear of one tensor with 10 degrees of noise (a FaultTable of arrays: no
   file read) against the linear step alone in numpy
   (bench/peers/stress_linear_numpy.py); fastest of three runs each.
Times are seconds of the calls alone, wall-clock and CPU (all threads).
Needs a Release build (build/bench) for figures worth quoting.
"""
import os
import sys
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
import orvanta  # noqa: E402
import stress_linear_numpy  # noqa: E402
import usgs_to_slip_numpy  # noqa: E402


def fastest(runs, call):
    """The fastest of the runs by wall-clock time, with its CPU time (every
    thread of the process), and the call's result."""
    best = (float("inf"), 0.0)
    result = None
    for _ in range(runs):
        wall, cpu = time.perf_counter(), time.process_time()
        result = call()
        best = min(best, (time.perf_counter() - wall, time.process_time() - cpu))
    return best, result


def conversions(records, rng):
    dd = np.round(rng.uniform(0, 360, records), 1)
    d = np.round(rng.uniform(0, 90, records), 1)
    r = np.round(rng.uniform(-180, 180, records), 1)
    (ours, ours_cpu), got = fastest(5, lambda: orvanta.usgs_to_slip(dd, d, r))
    (peer, peer_cpu), want = fastest(5, lambda: usgs_to_slip_numpy.usgs_to_slip(dd, d, r))
    same = np.all(np.column_stack(got) == np.column_stack(want), axis=1).sum()
    print(f"usgs_to_slip, {records:,} records: orvanta {ours:.3f} s ({ours_cpu:.3f} s CPU), "
          f"numpy formula {peer:.3f} s ({peer_cpu:.3f} s CPU), numpy over orvanta {peer / ours:.2f}; "
          f"records equal {same:,} of {records:,}")


def synthetic_faults(count, rng):
    """Unit normals up into the hanging block, slips along -tau of one
    tensor turned by 10 degrees of noise within the plane; as fault-slip
    records and as vectors."""
    n = rng.normal(size=(count, 3))
    n /= np.linalg.norm(n, axis=1)[:, None]
    n[n[:, 2] > 0] *= -1
    sigma = np.diag([1.0, 0.3, -0.5])
    turn = np.array([[0.8, -0.6, 0.0], [0.6, 0.8, 0.0], [0.0, 0.0, 1.0]])
    sigma = turn @ sigma @ turn.T
    t = n @ sigma
    tau = t - np.sum(n * t, axis=1)[:, None] * n
    s = -tau / np.linalg.norm(tau, axis=1)[:, None]
    e = np.radians(rng.normal(0, 10, count))[:, None]
    s = s * np.cos(e) + np.cross(n, s) * np.sin(e)
    dip = np.degrees(np.arccos(-n[:, 2]))
    dip_direction = np.degrees(np.arctan2(n[:, 1], n[:, 0])) % 360
    plunge = np.degrees(np.arcsin(np.clip(s[:, 2], -1, 1)))
    trend = np.degrees(np.arctan2(s[:, 1], s[:, 0])) % 360
    return orvanta.FaultTable(dip, dip_direction, plunge, trend, name="synthetic"), n, s


def inversion(count, rng):
    table, n, s = synthetic_faults(count, rng)
    (ours, ours_cpu), result = fastest(3, lambda: orvanta.invert(table))
    (peer, peer_cpu), _ = fastest(3, lambda: stress_linear_numpy.linear_step(*stress_linear_numpy.rows(n, s)))
    print(f"invert, {count:,} faults: orvanta (linear step and refinement) {ours:.3f} s ({ours_cpu:.3f} s CPU), "
          f"numpy linear step alone {peer:.3f} s ({peer_cpu:.3f} s CPU), numpy over orvanta {peer / ours:.2f}; "
          f"sigma1 {result.sigma1[0]:.1f}/{result.sigma1[1]:.1f}, phi {result.phi:.3f}")


def main():
    records = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    faults = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
    rng = np.random.default_rng(20261214)
    conversions(records, rng)
    inversion(faults, rng)


if __name__ == "__main__":
    main()
