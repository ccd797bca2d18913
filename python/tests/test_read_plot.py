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
