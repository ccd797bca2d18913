#!/usr/bin/env python3
"""A synthetic grid table for the README's invert-grid example.

Writes `x y dip-direction dip rake` rows (x east, y north, in km) for a map of
5 x 4 nodes, 10 km apart, 18 to 40 focal mechanisms per node. The stress at a
node has phi 0.5; its vertical axis is sigma1 in the west (normal faulting),
sigma2 in the middle (strike slip) and sigma3 in the east (thrust faulting),
and its horizontal sigma1 (or sigma2 where sigma1 is vertical) turns from
N20E in the south to N70E in the north. Each mechanism is a random plane
slipping along the shear traction the node's stress puts on it (Wallace
1951, Bott 1959), its rake then turned by up to 25 degrees either way.

    python3 docs/grid-demo.py > grid-demo.txt
    python3 docs/grid-demo.py --profile > profile-demo.txt   (the row y = 0 alone)
"""
import math
import random
import sys

rng = random.Random(25)


def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return [c / n for c in v]


def horizontal(azimuth):
    a = math.radians(azimuth)
    return [math.cos(a), math.sin(a), 0.0]  # north, east, down


def tensor(axes, values):
    return [[sum(values[k] * axes[k][i] * axes[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def node_stress(column, row):
    azimuth = 20 + 50 * row / 3
    h1, h2, down = horizontal(azimuth), horizontal(azimuth + 90), [0.0, 0.0, 1.0]
    # sigma1, sigma2, sigma3 (compression positive, phi 0.5)
    axes = [[down, h1, h2], [h1, h1, h2], [h1, h2, h2], [h1, h2, down], [h1, h2, down]][column]
    if column == 1:  # between normal and strike slip: sigma1 plunging 45
        axes = [unit([a + b for a, b in zip(down, h1)]), unit([b - a for a, b in zip(down, h1)]), h2]
    if column == 2:
        axes = [h1, down, h2]
    if column == 3:  # between strike slip and thrust: sigma3 plunging 45
        axes = [h1, unit([a + b for a, b in zip(down, h2)]), unit([b - a for a, b in zip(down, h2)])]
    return tensor(axes, [1.0, 0.5, 0.0])


def mechanism(stress):
    while True:
        n = unit([rng.gauss(0, 1) for _ in range(3)])
        if n[2] > 0:
            n = [-c for c in n]  # upward, into the hanging wall
        if n[2] > -0.05:
            continue  # nearly vertical planes left out
        t = [sum(stress[i][j] * n[j] for j in range(3)) for i in range(3)]
        tn = sum(t[i] * n[i] for i in range(3))
        shear = [t[i] - tn * n[i] for i in range(3)]
        if math.sqrt(sum(c * c for c in shear)) < 0.1:
            continue
        # The hanging wall moves against the shear the compression puts on it.
        slip = unit([-c for c in shear])
        dip = math.degrees(math.acos(-n[2]))
        dip_direction = math.degrees(math.atan2(n[1], n[0])) % 360
        strike = math.radians(dip_direction - 90)
        s = [math.cos(strike), math.sin(strike), 0.0]
        d = math.radians(dip)
        down_dip = [math.cos(d) * math.cos(math.radians(dip_direction)),
                    math.cos(d) * math.sin(math.radians(dip_direction)), math.sin(d)]
        rake = math.degrees(math.atan2(-sum(a * b for a, b in zip(slip, down_dip)),
                                       sum(a * b for a, b in zip(slip, s))))
        rake += rng.uniform(-25, 25)
        return dip_direction, dip, (rake + 180) % 360 - 180


rows = range(1) if sys.argv[1:] == ["--profile"] else range(4)
for row in rows:
    for column in range(5):
        stress = node_stress(column, row)
        for _ in range(rng.randint(18, 40)):
            dd, dip, rake = mechanism(stress)
            print(f"{10 * column} {10 * row} {dd:.1f} {dip:.1f} {rake:.1f}")
