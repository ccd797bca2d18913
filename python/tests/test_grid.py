"""invert_grid against `orvanta-cli invert-grid` on the same table and seed:
the columns of the command's table, number for number, from a path and from
arrays; the nodes left out; errors."""

import csv
import io
import os
import signal
import sys
import threading

import numpy as np
import pytest

import orvanta
from conftest import CLI_DATA, run_cli

GRID = CLI_DATA / "grid_exact_slips.txt"


def tenths(value, trend=False):
    """As the command writes degrees: halves away from zero, a trend of 360 as 0."""
    v = np.sign(value) * np.floor(abs(value) * 10 + 0.5) / 10
    return (v - 360 if trend and v >= 360 else v) + 0.0


def written(name, value):
    """One cell of the command's table, from the module's unrounded value."""
    if name == "regime":
        return value
    if name == "events" or name in "xyzt":
        return float(value)
    if np.isnan(value):
        return "nan"
    if name.endswith("_trend"):
        return tenths(value, True)
    if name.endswith("_plunge"):
        return tenths(value)
    if name == "shmax":
        return 0.0 if tenths(value) >= 180 else float("%.1f" % value)
    if name in ("phi", "phi_lo", "phi_hi"):
        return float("%.3f" % value)
    return float("%.1f" % value)  # cones, the interval of SHmax


def cli_table(path, *arguments):
    """invert-grid --format csv: {column: [cells]}, numbers as floats."""
    out = run_cli("invert-grid", "--format", "csv", *arguments, path).stdout
    rows = list(csv.reader(io.StringIO(out)))
    columns = {name: [row[k] for row in rows[1:]] for k, name in enumerate(rows[0])}
    return {name: [cell if name == "regime" or cell == "nan" else float(cell) for cell in cells]
            for name, cells in columns.items()}


def module_table(result):
    return {name: [written(name, v) for v in result[name]] for name in result.keys()}


def arguments_of(options):
    arguments = []
    for name, value in options.items():
        arguments += ["--" + name.replace("_", "-"), value]
    return arguments


def table_of(path):
    """A grid table's columns as arrays, by name."""
    rows = np.loadtxt(path, ndmin=2)
    names = ("x", "y", "dip_direction", "dip", "rake") if rows.shape[1] == 5 else \
        ("x", "y", "z", "t", "dip_direction", "dip", "rake")
    return {name: rows[:, k] for k, name in enumerate(names)}


def gapped(path):
    """grid_exact_slips with its third node moved to x 3 (an empty node at x
    2 damped across) and two mechanisms of the first node left off."""
    rows = np.loadtxt(GRID, ndmin=2)
    rows = rows[2:]
    rows[rows[:, 0] == 2, 0] = 3
    np.savetxt(path, rows, fmt="%.10g")
    return path


def four_d(path):
    """grid_exact_slips as x 0 0 t, its nodes one step apart in time and space."""
    rows = np.loadtxt(GRID, ndmin=2)
    rows = np.column_stack([rows[:, 0], rows[:, 1], np.zeros(len(rows)), rows[:, 0], rows[:, 2:]])
    rows[:, 0] = 0
    rows[rows[:, 3] == 2, 0] = 1
    np.savetxt(path, rows, fmt="%.10g")
    return path


CASES = [
    (None, {}),
    (None, {"method": "linear"}),
    (None, {"damping": 0}),
    (None, {"damping": "auto", "bootstrap": 20, "seed": 5}),
    (None, {"planes": "best", "damping": 3}),
    (None, {"planes": "random", "fraction_valid": 0.7, "bootstrap": 15, "seed": 2}),
    (gapped, {"min_events": 7}),
    (gapped, {"bootstrap": 10, "seed": 9}),
    (four_d, {"time_space_ratio": 2, "method": "linear"}),
    (four_d, {}),
]


@pytest.mark.parametrize("make, options", CASES)
@pytest.mark.filterwarnings("ignore:node .* left out")
@pytest.mark.filterwarnings("ignore:.*resamples some node")
@pytest.mark.filterwarnings("ignore:the damped refinement did not converge")
def test_invert_grid_writes_what_the_command_writes(tmp_path, make, options):
    path = GRID if make is None else make(tmp_path / "table.txt")
    want = cli_table(path, *arguments_of(options))
    result = orvanta.invert_grid(path, **options)
    assert module_table(result) == want
    # The same table given as arrays, the same numbers.
    again = orvanta.invert_grid(table_of(path), **options)
    for name in result.keys():
        np.testing.assert_array_equal(again[name], result[name])


def test_the_nodes_of_exact_slips_and_their_columns():
    result = orvanta.invert_grid(GRID, bootstrap=10, seed=1)
    assert len(result) == 3 and result.dimensions == 2 and result.damping == 1
    np.testing.assert_array_equal(result.coordinates, [[0, 0], [1, 0], [2, 0]])
    np.testing.assert_array_equal(result.x, [0, 1, 2])
    np.testing.assert_array_equal(result.events, [8, 8, 8])
    assert result.undefined.shape == (3, 3) and not result.undefined.any()
    assert all(result[name].shape == (3,) for name in result.keys())
    # The table's slips are exact for sigma1 30/60, sigma3 254.6/22.3 and phi
    # 0.35 at every node: sigma1 steeper than 52 and sigma3 under 35
    # degrees, normal faulting (Zoback 1992).
    np.testing.assert_allclose(np.column_stack([result.s1_trend, result.s1_plunge]), [[30, 60]] * 3, atol=1e-3)
    np.testing.assert_allclose(np.column_stack([result.s3_trend, result.s3_plunge]), [[254.6, 22.3]] * 3, atol=0.05)
    np.testing.assert_allclose(result.phi, 0.35, atol=1e-5)
    assert list(result.regime) == ["NF"] * 3
    # No z in a grid of two dimensions.
    with pytest.raises(AttributeError, match="no z"):
        result.z
    plain = orvanta.invert_grid(GRID)
    assert not plain.bootstrapped and plain.s1_cone is None and plain.failed is None
    assert "s1_cone" not in plain.keys()


def test_nodes_left_out_are_warnings_and_all_left_out_a_failure(tmp_path):
    with pytest.warns(UserWarning, match="node 0 0 left out: 6 mechanisms, fewer than min_events 7"):
        result = orvanta.invert_grid(gapped(tmp_path / "table.txt"), min_events=7)
    np.testing.assert_array_equal(result.left_out, [[0, 0]])
    np.testing.assert_array_equal(result.x, [1, 3])
    with pytest.warns(UserWarning, match="node 2 0 left out"):
        with pytest.raises(ValueError, match="every node has fewer than min_events mechanisms"):
            orvanta.invert_grid(GRID, min_events=9)


@pytest.mark.parametrize("table, options, message", [
    (GRID, {"method": "quadratic"}, "method \"quadratic\" is none of linear|refined"),
    (GRID, {"planes": "all"}, "planes \"all\" is none of first|best|random"),
    (GRID, {"fraction_valid": 0.5}, "fraction_valid is for planes=\"random\""),
    (GRID, {"planes": "random", "fraction_valid": 1.5}, "fraction_valid is a number from 0 to 1"),
    (GRID, {"damping": -1}, "damping is a number from 0 to"),
    (GRID, {"damping": "corner"}, "damping is a number from 0 to 1e12 or \"auto\""),
    (GRID, {"seed": 3}, "seed is for bootstrap=N"),
    (GRID, {"bootstrap": -1}, "bootstrap is a count"),
    (GRID, {"min_events": -1}, "min_events is a count"),
    ({"x": [0], "y": [0], "dip_direction": [10], "dip": [30]}, {}, "needs the column rake"),
    ({"x": [0], "y": [0], "z": [0], "dip_direction": [10], "dip": [30], "rake": [5]}, {}, "needs the column t"),
    ({"x": [0, 1], "y": [0], "dip_direction": [10], "dip": [30], "rake": [5]}, {}, "differ in length"),
    ({"x": [0], "y": [0], "dip_direction": [10], "dip": [30], "rake": [5], "w": [1]}, {}, "no column \"w\""),
    ({"x": [0], "y": [0], "dip_direction": [10], "dip": [190], "rake": [5]}, {}, "row 0: the dip must lie"),
    ({"x": [0], "y": [np.nan], "dip_direction": [10], "dip": [30], "rake": [5]}, {}, r"y\[0\] is NaN"),
    ({"x": [0, 0.4, 1], "y": [0, 0, 0], "dip_direction": [10] * 3, "dip": [30] * 3, "rake": [5] * 3}, {},
     "the x value 1 of node 3 lies off the grid of step 0.4 from 0"),
])
def test_bad_tables_and_options_are_value_errors(table, options, message):
    with pytest.raises(ValueError, match=message):
        orvanta.invert_grid(table, **options)


def test_a_missing_table_is_the_commands_error(tmp_path):
    missing = tmp_path / "none.txt"
    done = run_cli("invert-grid", missing, check=False)
    with pytest.raises(FileNotFoundError) as error:
        orvanta.invert_grid(missing)
    assert str(error.value) in done.stderr


def test_other_threads_run_during_a_grid_inversion():
    # With a switch interval far beyond the test the interpreter never takes
    # the lock from the thread that holds it: the second thread, woken just
    # before the inversion, runs only if the inversion gives the lock up.
    go, ran = threading.Event(), threading.Event()

    def other():
        go.wait()
        ran.set()

    interval = sys.getswitchinterval()
    thread = threading.Thread(target=other)
    thread.start()
    sys.setswitchinterval(1000)
    try:
        go.set()
        orvanta.invert_grid(GRID, bootstrap=50, seed=1)
        assert ran.is_set()
    finally:
        sys.setswitchinterval(interval)
        thread.join()


def test_a_progress_callback_that_raises_stops_the_grid_bootstrap():
    calls = []

    def progress(done, total):
        calls.append((done, total))
        raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        orvanta.invert_grid(GRID, bootstrap=1_000_000, seed=1, progress=progress)
    assert len(calls) == 1 and calls[0][0] < calls[0][1] == 1_000_000
    # The module goes on working after the interruption.
    assert orvanta.invert_grid(GRID, bootstrap=5, seed=1).bootstrapped


def test_ctrl_c_stops_the_grid_bootstrap():
    sent = []

    def progress(done, total):
        if not sent:
            sent.append(done)
            os.kill(os.getpid(), signal.SIGINT)

    with pytest.raises(KeyboardInterrupt):
        orvanta.invert_grid(GRID, bootstrap=1_000_000, seed=1, progress=progress)
    assert sent
