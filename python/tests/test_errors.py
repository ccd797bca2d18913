"""Bad arrays and failures: a clear ValueError or OSError with the
message the command line gives, never a crash."""

import numpy as np
import pytest

import orvanta
from conftest import CLI_DATA, CONVERT_DATA, run_cli

ONE = np.array([30.0])


@pytest.mark.parametrize("call, message", [
    (lambda: orvanta.usgs_to_slip([30, 40], [60], [10]), "dip_direction holds 2 values and dip 1"),
    (lambda: orvanta.usgs_to_slip(ONE, [np.nan], ONE), r"dip\[0\] is NaN"),
    (lambda: orvanta.usgs_to_slip(ONE, ONE, [np.inf]), r"rake\[0\] is infinite"),
    (lambda: orvanta.usgs_to_slip(["30"], ONE, ONE), "holds no angles"),
    (lambda: orvanta.usgs_to_slip(np.array([1 + 2j]), ONE, ONE), "holds no angles"),
    (lambda: orvanta.usgs_to_slip(np.ones((2, 2)), ONE, ONE), "2 dimensions"),
    (lambda: orvanta.usgs_to_slip(ONE, ONE, [1e308]), "record 1, rake: 1e\\+308 is too large an angle"),
    (lambda: orvanta.slip_to_focal(ONE, ONE, ONE), "give all four arrays"),
    (lambda: orvanta.kinematic_axes([45.0], [0.0], [-45.0], [0.0]),
     r"record 1: the slip 0/-45 \(trend/plunge\) lies along the normal"),
    (lambda: orvanta.invert(CLI_DATA / "exact_slips.txt", planes="second"), '"second" is none of first|best|random'),
    (lambda: orvanta.invert(CLI_DATA / "exact_slips.txt", seed=3), "seed is for bootstrap"),
    (lambda: orvanta.invert(CLI_DATA / "exact_slips.txt", method="grid"), "none of refined|linear"),
    (lambda: orvanta.read(CONVERT_DATA / "usgs_focal.txt", kind="quakeml"), '"quakeml" is none of'),
    (lambda: orvanta.read(CONVERT_DATA / "usgs_focal.txt", format="gcmt"), 'no format "gcmt"'),
    (lambda: orvanta.FaultTable(ONE, ONE, ONE, ONE, kind="focal"), "in pairs"),
    (lambda: orvanta.plot(CONVERT_DATA / "fault_slip.txt", "net.jpg"), "ends in none of .svg, .png and .pdf"),
    (lambda: orvanta.plot(CONVERT_DATA / "fault_slip.txt", show="planes,rose"), '"rose" is none of'),
])
def test_bad_arguments_are_value_errors(call, message):
    with pytest.raises(ValueError, match=message):
        call()


def cli_message(*arguments):
    done = run_cli(*arguments, check=False)
    assert done.returncode == 1
    prefix = "orvanta-cli: "
    assert done.stderr.startswith(prefix)
    return done.stderr[len(prefix):].rstrip("\n")


# The command's message, but for the file it names where the module was
# given arrays (`unnamed`).
@pytest.mark.parametrize("arguments, call, unnamed", [
    (["invert", CLI_DATA / "three_faults.txt"], lambda: orvanta.invert(CLI_DATA / "three_faults.txt"), None),
    (["invert", CLI_DATA / "three_faults.txt"],
     lambda: orvanta.invert(orvanta.read(CLI_DATA / "three_faults.txt")), None),
    (["invert", CLI_DATA / "fault_slip_ends_early.txt"],
     lambda: orvanta.invert(CLI_DATA / "fault_slip_ends_early.txt"), None),
    (["kinematic-axes", CLI_DATA / "slip_along_normal.txt", "-"],
     lambda: orvanta.kinematic_axes(orvanta.read(CLI_DATA / "slip_along_normal.txt")),
     '"%s", ' % (CLI_DATA / "slip_along_normal.txt")),
])
def test_failures_carry_the_commands_message(arguments, call, unnamed):
    message = cli_message(*arguments)
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value) == (message.replace(unnamed, "") if unnamed else message)


def test_a_missing_file_is_file_not_found(tmp_path):
    missing = tmp_path / "none.txt"
    message = cli_message("invert", missing)
    with pytest.raises(FileNotFoundError) as raised:
        orvanta.read(missing)
    assert str(raised.value) == message
    with pytest.raises(FileNotFoundError):
        orvanta.invert(missing)
    with pytest.raises(FileNotFoundError, match="no input file"):
        orvanta.read(missing, format="sdr")


def test_an_unwritable_picture_is_an_os_error(tmp_path):
    with pytest.raises(OSError, match="could not be written"):
        orvanta.plot(CONVERT_DATA / "fault_slip.txt", tmp_path / "no-such-folder" / "net.svg")
