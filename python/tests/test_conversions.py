"""usgs_to_slip, slip_to_focal and kinematic_axes against the files
orvanta-cli writes for the same records."""

import numpy as np
import pytest

import orvanta
from conftest import CLI_DATA, CONVERT_DATA, TORSK, records_of, run_cli


@pytest.mark.parametrize("usgs", [CONVERT_DATA / "usgs_focal.txt", TORSK / "usgs_focal_solutions.txt"])
def test_usgs_to_slip_holds_the_converters_records(usgs, tmp_path):
    out = tmp_path / "slip.txt"
    run_cli("usgs-to-slip", usgs, out)
    table = orvanta.read(usgs)
    got = orvanta.usgs_to_slip(table.focal_dip_direction, table.focal_dip, table.focal_rake)
    # The record file prints up to 15 significant digits: whole degrees and
    # the input's own values, so every number compares exactly.
    np.testing.assert_array_equal(np.column_stack(got), np.array(records_of(out)))


def test_usgs_to_slip_worked_examples():
    # The converter's worked examples (DD, D, R -> D, DD, P, T), special
    # values and the trend corrections among them.
    cases = np.array([
        [30, 60, -30, 60, 30, 26, 316],
        [30, 60, 150, 60, 30, -26, 136],
        [350, 45, 45, 45, 350, -30, 225],
        [10, 45, -45, 45, 10, 30, 315],
        [1, 1, -89, 1, 1, 1, 360],
        [45, 90, 0, 89, 45, -1, 315],
        [0, 0, 0, 1, 1, 0, 270],
    ], dtype=float)
    got = orvanta.usgs_to_slip(cases[:, 0], cases[:, 1], cases[:, 2])
    np.testing.assert_array_equal(np.column_stack(got), cases[:, 3:])


def test_slip_to_focal_is_every_second_record_of_the_pseudo_focal_file(tmp_path):
    out = tmp_path / "focal.txt"
    run_cli("slip-to-focal", CONVERT_DATA / "fault_slip.txt", out)
    written = np.array(records_of(out))
    table = orvanta.read(CONVERT_DATA / "fault_slip.txt")
    aux = np.column_stack(orvanta.slip_to_focal(table))
    np.testing.assert_array_equal(written[0::2], np.column_stack([table.dip, table.dip_direction,
                                                                  table.plunge, table.trend]))
    # Pseudo focal values are not rounded; the file holds 15 digits of them.
    np.testing.assert_allclose(written[1::2], aux, rtol=0, atol=1e-12)


def tenths(values, trend):
    """kinematic-axes' print: to a tenth, halves away from zero, a trend of
    360 as 0, no negative zero."""
    v = np.sign(values) * np.floor(np.abs(values) * 10 + 0.5) / 10
    if trend:
        v = np.where(v >= 360, v - 360, v)
    return v + 0.0


def test_kinematic_axes_agree_with_the_command(tmp_path):
    source = CLI_DATA / "kinematic_faults.txt"
    out = tmp_path / "axes.txt"
    run_cli("kinematic-axes", source, out)
    written = np.loadtxt(out, ndmin=2)
    table = orvanta.read(source)
    with pytest.warns(UserWarning, match="record 4: the slip lies 5 degrees off its plane"):
        p, b, t = orvanta.kinematic_axes(table.dip, table.dip_direction, table.plunge, table.trend)
    # The file's columns: P trend, P plunge, T trend, T plunge, B trend, B plunge.
    for column, axis in enumerate((p, t, b)):
        np.testing.assert_array_equal(written[:, 2 * column], tenths(axis[:, 0], True))
        np.testing.assert_array_equal(written[:, 2 * column + 1], tenths(axis[:, 1], False))


def test_kinematic_axes_worked_by_hand():
    # A normal fault dipping 45 north slipping down the dip: P vertical,
    # T north, B along the strike (east-west).
    p, b, t = orvanta.kinematic_axes([45.0], [0.0], [45.0], [0.0])
    np.testing.assert_allclose(p[0, 1], 90, atol=1e-9)
    np.testing.assert_allclose(t[0], [0, 0], atol=1e-9)
    np.testing.assert_allclose(b[0], [90, 0], atol=1e-9)


def test_arrays_are_read_in_place_whatever_their_strides():
    # Every second record of a float64 array, and integers converted.
    records = np.array([[30, 60, -30], [0, 0, 0], [30, 60, 150], [0, 0, 0]], dtype=float)
    got = orvanta.usgs_to_slip(records[::2, 0], records[::2, 1], records[::2, 2])
    want = orvanta.usgs_to_slip(np.array([30, 30]), np.array([60, 60]), np.array([-30, 150]))
    for g, w in zip(got, want):
        np.testing.assert_array_equal(g, w)
    assert all(len(g) == 2 for g in got)


def test_long_arrays_shared_among_threads_give_the_values_of_short_ones():
    # 200,000 records are shared among the cores, 50,000 are done by one
    # thread: every record is converted, each the same either way.
    rng = np.random.default_rng(5)
    dd, d, r = rng.uniform(0, 360, 200_000), rng.uniform(0, 90, 200_000), rng.uniform(-180, 180, 200_000)
    whole = np.column_stack(orvanta.usgs_to_slip(dd, d, r))
    parts = np.vstack([np.column_stack(orvanta.usgs_to_slip(dd[k:k + 50_000], d[k:k + 50_000], r[k:k + 50_000]))
                       for k in range(0, 200_000, 50_000)])
    np.testing.assert_array_equal(whole, parts)
    aux = np.column_stack(orvanta.slip_to_focal(*whole.T))
    aux_parts = np.vstack([np.column_stack(orvanta.slip_to_focal(*whole[k:k + 50_000].T))
                           for k in range(0, 200_000, 50_000)])
    np.testing.assert_array_equal(aux, aux_parts)
