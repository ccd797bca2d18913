"""The linear step of the stress inversion (Michael 1984) as a numpy user
would write it: for every fault two equations over the five unknowns of the
deviatoric tensor (trace 0), along the slip and across it in the plane,
solved with numpy.linalg.lstsq; the bootstrap draws the faults with
replacement and solves again. A reference peer for bench/stress_bench, not
part of the suite: it has no refinement, so it is the lower bound of what a
numpy implementation of the full method would cost.

    python3 stress_linear_numpy.py FAULTS RESAMPLES

FAULTS is a whitespace table of six columns per fault: the unit normal
(north, east, down, up into the hanging block) and the unit slip of the
hanging block. Prints the seconds of one inversion and of the resamples,
measured on the numpy work alone (reading the file excluded), on one line.
"""
import sys
import time

import numpy as np


def rows(n, s):
    def bilinear(u, v):
        return np.column_stack([
            u[:, 0] * v[:, 0] - u[:, 2] * v[:, 2],
            u[:, 0] * v[:, 1] + u[:, 1] * v[:, 0],
            u[:, 0] * v[:, 2] + u[:, 2] * v[:, 0],
            u[:, 1] * v[:, 1] - u[:, 2] * v[:, 2],
            u[:, 1] * v[:, 2] + u[:, 2] * v[:, 1]])
    b = np.cross(n, s)
    return -bilinear(s, n), bilinear(b, n)


def linear_step(along, across):
    a = np.vstack([along, across])
    rhs = np.concatenate([np.ones(len(along)), np.zeros(len(across))])
    x, *_ = np.linalg.lstsq(a, rhs, rcond=None)
    return x


def main():
    table = np.loadtxt(sys.argv[1])
    resamples = int(sys.argv[2])
    n, s = table[:, :3], table[:, 3:]
    start = time.perf_counter()
    along, across = rows(n, s)
    linear_step(along, across)
    one = time.perf_counter() - start
    rng = np.random.default_rng(1)
    start = time.perf_counter()
    for _ in range(resamples):
        pick = rng.integers(0, len(n), len(n))
        linear_step(along[pick], across[pick])
    print(f"{one:.6f} {time.perf_counter() - start:.6f}")


if __name__ == "__main__":
    main()
