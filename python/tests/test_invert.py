"""invert against `orvanta-cli invert` on the same input and seed; a
bootstrap interrupted; other Python threads running during a bootstrap."""

import os
import signal
import sys
import threading

import numpy as np
import pytest

import orvanta
from conftest import CLI_DATA, CONVERT_DATA, TORSK, run_cli


def cli_lines(*arguments):
    """invert's output as {name: [numbers or words]} ("undefined", "nan" and
    the regime kept as words)."""
    out = run_cli("invert", *arguments).stdout
    lines = {}
    for line in out.splitlines():
        words = line.split()
        lines[words[0]] = [w if w in ("undefined", "nan") or words[0] == "regime" else float(w)
                           for w in words[1:] if w not in ("cone95", "ci95")]
    return lines


def tenths(value, trend=False):
    v = np.sign(value) * np.floor(abs(value) * 10 + 0.5) / 10
    return (v - 360 if trend and v >= 360 else v) + 0.0


def thousandths(value):
    return float("%.3f" % value)


def printed(result):
    """The result as invert prints it, number by number."""
    lines = {}
    for k, (trend, plunge) in enumerate((result.sigma1, result.sigma2, result.sigma3)):
        if result.undefined[k]:
            lines["sigma%d" % (k + 1)] = ["undefined"]
            continue
        lines["sigma%d" % (k + 1)] = [tenths(trend, True), tenths(plunge)]
        if result.bootstrapped:
            lines["sigma%d" % (k + 1)].append(tenths(result.cone95[k]))
    lines["phi"] = [thousandths(result.phi)]
    if result.bootstrapped:
        lines["phi"] += [thousandths(v) for v in result.phi95]
    lines["misfit"] = [tenths(result.misfit)]
    # SHmax to a tenth, 180 read as 0.
    lines["shmax"] = ["nan"] if np.isnan(result.shmax) else [tenths(result.shmax if result.shmax < 179.95 else 0.0)]
    lines["regime"] = [result.regime]
    return lines


CASES = [
    (CLI_DATA / "exact_slips.txt", {}),
    (CLI_DATA / "exact_slips.txt", {"bootstrap": 30, "seed": 3}),
    (CONVERT_DATA / "fault_slip.txt", {"planes": "best"}),
    (CONVERT_DATA / "pseudo_focal.txt", {"planes": "first"}),
    (TORSK / "usgs_focal_solutions.txt", {"bootstrap": 40, "seed": 1}),
]


def options_of(options):
    arguments = []
    for name, value in options.items():
        arguments += ["--" + name, value]
    return arguments


@pytest.mark.parametrize("path, options", CASES)
@pytest.mark.filterwarnings("ignore:.*resamples could not be inverted")
def test_invert_prints_what_the_command_prints(path, options):
    want = cli_lines(*options_of(options), path)
    assert printed(orvanta.invert(path, **options)) == want
    # From the table read() gives, the same.
    assert printed(orvanta.invert(orvanta.read(path), **options)) == want


def axisymmetric_extension(path):
    """Normal faults of every strike, each slipping straight down its dip: the
    exact slips of sigma1 vertical and sigma2 = sigma3 (phi 0), whose shear
    on every plane lies in the plane's dip direction. Written as fault-slip
    records (dip, dip direction, plunge, trend)."""
    rows = [(dip, direction, dip, direction) for direction in range(0, 360, 30) for dip in (45, 60)]
    path.write_text("%d\n" % len(rows) + "".join("%g %g %g %g\n" % row for row in rows))
    return path


def test_phi_at_its_end_leaves_axes_undefined_and_no_shmax(tmp_path):
    path = axisymmetric_extension(tmp_path / "extension.txt")
    want = cli_lines(path)
    result = orvanta.invert(path)
    assert printed(result) == want
    # sigma1 vertical; sigma2 and sigma3 undefined, as are the horizontal
    # stresses' directions; the regime normal faulting.
    assert result.undefined == (False, True, True)
    assert result.phi == pytest.approx(0, abs=5e-4) and result.sigma1[1] == pytest.approx(90, abs=0.1)
    assert np.isnan(result.shmax) and result.regime == "NF"
    assert want["sigma2"] == want["sigma3"] == ["undefined"] and want["shmax"] == ["nan"]


@pytest.mark.parametrize("path", [CLI_DATA / "exact_slips.txt", TORSK / "usgs_focal_solutions.txt"])
def test_shmax_is_the_horizontal_direction_of_largest_compression(path):
    # Searched by hand over the horizontal directions h (north, east, 0) in
    # steps of 0.01 degree: the one where h . sigma h (compression positive)
    # is largest.
    result = orvanta.invert(path)
    a = np.radians(np.arange(0, 180, 0.01))
    h = np.stack([np.cos(a), np.sin(a), np.zeros_like(a)])
    largest = np.degrees(a[np.argmax(np.einsum("in,ij,jn->n", h, result.tensor, h))])
    assert 0 <= result.shmax < 180
    assert min(abs(largest - result.shmax), 180 - abs(largest - result.shmax)) < 0.01


def test_results_of_exact_slips_and_their_residuals(tmp_path):
    residuals = tmp_path / "residuals.txt"
    run_cli("invert", "--residuals", residuals, CLI_DATA / "exact_slips.txt")
    rows = np.loadtxt(residuals, skiprows=1, ndmin=2)
    result = orvanta.invert(CLI_DATA / "exact_slips.txt")
    np.testing.assert_array_equal(rows[:, 0], result.records)
    np.testing.assert_array_equal(rows[:, 1], [tenths(m) for m in result.misfits])
    # record, misfit, the predicted slip's trend and plunge.
    np.testing.assert_array_equal(rows[:, 2], [tenths(t, True) for t in result.predicted[:, 0]])
    np.testing.assert_array_equal(rows[:, 3], [tenths(p) for p in result.predicted[:, 1]])
    # The normalised tensor: trace 0, sigma1 - sigma3 = 1.
    values = np.linalg.eigvalsh(result.tensor)
    np.testing.assert_allclose(values.sum(), 0, atol=1e-12)
    np.testing.assert_allclose(values[-1] - values[0], 1, atol=1e-12)
    assert result.converged and not result.bootstrapped and result.cone95 is None


def test_bootstrap_samples_are_arrays_of_the_kept_resamples():
    result = orvanta.invert(CLI_DATA / "exact_slips.txt", bootstrap=25, seed=7)
    assert result.resampled_axes.shape == (25 - result.failed, 3, 2)
    assert result.resampled_phi.shape == (25 - result.failed,)
    # Exact slips give their tensor back in every resample.
    np.testing.assert_allclose(result.resampled_phi, result.phi, atol=1e-5)
    again = orvanta.invert(CLI_DATA / "exact_slips.txt", bootstrap=25, seed=7)
    np.testing.assert_array_equal(again.resampled_axes, result.resampled_axes)


def test_linear_method_is_the_linear_step():
    refined = orvanta.invert(CLI_DATA / "exact_slips.txt")
    linear = orvanta.invert(CLI_DATA / "exact_slips.txt", method="linear")
    assert linear.method == "linear"
    assert linear.phi != refined.phi
    assert linear.misfit > refined.misfit


def test_a_progress_callback_that_raises_stops_the_bootstrap():
    calls = []

    def progress(done, total):
        calls.append((done, total))
        raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        orvanta.invert(CLI_DATA / "exact_slips.txt", bootstrap=1_000_000, seed=1, progress=progress)
    assert len(calls) == 1 and calls[0][0] < calls[0][1] == 1_000_000
    # The module goes on working after the interruption.
    assert orvanta.invert(CLI_DATA / "exact_slips.txt", bootstrap=5, seed=1).bootstrapped


def test_ctrl_c_stops_the_bootstrap():
    # A SIGINT arriving during the bootstrap, as Ctrl-C in a notebook sends
    # it, is seen at the next progress report.
    sent = []

    def progress(done, total):
        if not sent:
            sent.append(done)
            os.kill(os.getpid(), signal.SIGINT)

    with pytest.raises(KeyboardInterrupt):
        orvanta.invert(CLI_DATA / "exact_slips.txt", bootstrap=1_000_000, seed=1, progress=progress)
    assert sent


def test_other_threads_run_during_a_bootstrap():
    # With a switch interval far beyond the test, the interpreter never takes
    # the lock from a thread that holds it: a second thread, woken by the
    # first progress report, can run only if the bootstrap gives the lock up
    # between its reports. It says so before the next report (or fails after
    # twenty).
    ready, go, ran = threading.Event(), threading.Event(), threading.Event()

    def other():
        ready.set()
        go.wait()
        ran.set()

    reports = []

    def progress(done, total):
        reports.append(ran.is_set())
        if reports[-1] or len(reports) >= 20:
            raise KeyboardInterrupt
        go.set()

    interval = sys.getswitchinterval()
    thread = threading.Thread(target=other)
    sys.setswitchinterval(1000)
    try:
        thread.start()
        ready.wait()
        with pytest.raises(KeyboardInterrupt):
            orvanta.invert(CLI_DATA / "exact_slips.txt", bootstrap=1_000_000, seed=1, progress=progress)
    finally:
        sys.setswitchinterval(interval)
        go.set()
        thread.join()
    assert reports == [False, True]
