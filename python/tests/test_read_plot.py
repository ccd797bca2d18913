"""read against the records the command line reads; plot as the command
line draws."""

import numpy as np
import pytest

import orvanta
from conftest import CLI_DATA, CONVERT_DATA, IMPORT_DATA, SOURCE, TORSK, records_of, run_cli


@pytest.mark.parametrize("path, kind, count", [
    (CONVERT_DATA / "usgs_focal.txt", "usgs", 15),
    (CONVERT_DATA / "fault_slip.txt", "slip", 15),
    (CONVERT_DATA / "pseudo_focal.txt", "focal", 30),
    (SOURCE / "suitefiles" / "tests" / "data" / "DIRECT.OUT", "direct", None),
])
def test_read_tells_the_kind_and_numbers_the_records(path, kind, count):
    if kind == "direct":
        with pytest.warns(UserWarning, match="line 3: passed over"):
            table = orvanta.read(path)
    else:
        table = orvanta.read(path)
    assert table.kind == kind
    if count is not None:
        assert len(table) == count
    if kind == "direct":
        # Cases are numbered as the file counts them, a case passed over too.
        np.testing.assert_array_equal(table.record, [1, 3, 4])
    else:
        np.testing.assert_array_equal(table.record, np.arange(1, len(table) + 1))
    assert list(table.keys())[:2] == ["record", "line"]
    assert all(len(table[name]) == len(table) for name in table.keys())


def test_read_fault_slip_records_as_written():
    table = orvanta.read(CONVERT_DATA / "fault_slip.txt")
    np.testing.assert_array_equal(np.column_stack([table.dip, table.dip_direction, table.plunge, table.trend]),
                                  records_of(CONVERT_DATA / "fault_slip.txt"))
    # The arrays look into the table.
    assert table.dip.base is not None


def test_a_catalogue_reads_as_import_focal_and_usgs_to_slip_write_it(tmp_path):
    usgs = tmp_path / "usgs.txt"
    slip = tmp_path / "slip.txt"
    run_cli("import-focal", "--format", "psmeca-a", TORSK / "psmeca_catalogue.txt", usgs)
    run_cli("usgs-to-slip", usgs, slip)
    table = orvanta.read(TORSK / "psmeca_catalogue.txt", format="psmeca-a")
    np.testing.assert_array_equal(
        np.column_stack([table.focal_dip_direction, table.focal_dip, table.focal_rake]), records_of(usgs))
    np.testing.assert_array_equal(
        np.column_stack([table.dip, table.dip_direction, table.plunge, table.trend]), records_of(slip))
    assert "psmeca-a" in orvanta.formats()


def test_a_bad_catalogue_line_skipped_is_a_warning():
    with pytest.warns(UserWarning, match=r"line 3: column 2 \(dip\)"):
        table = orvanta.read(CLI_DATA / "import" / "sdr_bad_line.txt", format="sdr", skip_bad=True)
    assert "1 bad record skipped" in table.warnings


def test_a_table_of_arrays_inverts_like_its_file():
    table = orvanta.read(CLI_DATA / "exact_slips.txt")
    made = orvanta.FaultTable(table.dip.copy(), table.dip_direction, table.plunge, table.trend)
    a, b = orvanta.invert(table), orvanta.invert(made)
    assert (a.sigma1, a.phi, a.misfit) == (b.sigma1, b.phi, b.misfit)


@pytest.mark.parametrize("source", [CONVERT_DATA / "usgs_focal.txt", "table", "inversion"])
def test_plot_writes_the_format_of_the_name_and_jupyter_shows_it(source, tmp_path):
    if source == "table":
        source = orvanta.read(CONVERT_DATA / "pseudo_focal.txt")
    elif source == "inversion":
        source = orvanta.invert(CLI_DATA / "exact_slips.txt", bootstrap=10, seed=1)
    svg = orvanta.plot(source, tmp_path / "net.svg", size=300)
    assert svg.format == "svg" and svg._repr_png_() is None
    assert svg._repr_svg_().startswith("<?xml") and (tmp_path / "net.svg").read_bytes() == svg.data
    png = orvanta.plot(source, size=300)
    assert png.format == "png" and png._repr_png_().startswith(b"\x89PNG\r\n\x1a\n")
    assert orvanta.plot(source, format="pdf").data.startswith(b"%PDF")


def test_plot_of_a_file_is_the_commands_picture(tmp_path):
    out = tmp_path / "cli.svg"
    run_cli("plot", "--size", "400", "--show", "planes,poles,slip,pt", CONVERT_DATA / "fault_slip.txt", out)
    picture = orvanta.plot(CONVERT_DATA / "fault_slip.txt", size=400, show="planes,poles,slip,pt", format="svg")
    assert picture.data == out.read_bytes()


def test_a_catalogue_gives_each_events_place_and_no_tensor_where_it_holds_none():
    # psmeca-a: longitude, latitude, depth and magnitude in columns 1-3 and 7.
    path = TORSK / "psmeca_catalogue.txt"
    table = orvanta.read(path, format="psmeca-a")
    columns = np.array([line.split()[:7] for line in path.read_text().splitlines()
                        if line.strip() and not line.lstrip().startswith("#")], dtype=float)
    np.testing.assert_array_equal(np.column_stack([table.longitude, table.latitude, table.depth, table.magnitude]),
                                  columns[:, [0, 1, 2, 6]])
    assert table.tensor.shape == (len(table), 6) and np.isnan(table.tensor).all()
    assert list(table.keys())[-4:] == ["longitude", "latitude", "depth", "magnitude"]
    # A suite file has no events' places among its columns.
    assert "longitude" not in orvanta.read(CONVERT_DATA / "usgs_focal.txt").keys()


def test_ndk_gives_the_centroid_the_moment_tensor_and_mw():
    table = orvanta.read(IMPORT_DATA / "two_events.ndk", format="ndk")
    # Line 3 (CENTROID: ... lat, lon, depth), line 4 (exponent, then Mrr Mtt
    # Mpp Mrt Mrp Mtp each followed by its error), line 5 (scalar moment
    # 1.312 times 10^exponent dyne-cm, Mw = 2/3 log10 M0 - 10.7).
    np.testing.assert_array_equal(table.latitude, [13.76, 42.30])
    np.testing.assert_array_equal(table.longitude, [-89.08, 13.38])
    np.testing.assert_array_equal(table.depth, [162.8, 12.0])
    np.testing.assert_allclose(table.tensor, [[0.838e23, -0.005e23, -0.833e23, 1.050e23, -0.369e23, 0.044e23],
                                              [-2.960e25, 1.750e25, 1.210e25, -0.310e25, 0.410e25, 0.910e25]],
                               rtol=1e-12)
    np.testing.assert_allclose(table.magnitude, 2 / 3 * np.log10([1.312e23, 1.312e25]) - 10.7, rtol=1e-12)
    # The tensor looks into the table.
    assert table.tensor.base is not None
