"""Fixtures shared by the module's tests: the built orvanta-cli, run on the
same data as the module, and the suite's test data."""

import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(os.environ.get("ORVANTA_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
CONVERT_DATA = SOURCE / "convert" / "tests" / "data"
CLI_DATA = SOURCE / "cli" / "tests" / "data"
TORSK = SOURCE / "suite" / "home" / "torsk"
IMPORT_DATA = SOURCE / "suitefiles" / "tests" / "data" / "import"


def run_cli(*arguments, check=True):
    """Runs orvanta-cli with the arguments; its completed process."""
    program = os.environ.get("ORVANTA_CLI")
    if not program:
        pytest.skip("ORVANTA_CLI names no orvanta-cli to compare with")
    done = subprocess.run([program, *map(str, arguments)], capture_output=True, text=True, timeout=300)
    if check and done.returncode != 0:
        raise AssertionError("orvanta-cli %s failed: %s" % (" ".join(map(str, arguments)), done.stderr))
    return done


def records_of(path):
    """The records of a record file the converter wrote, as rows of floats
    (the count line left out)."""
    lines = pathlib.Path(path).read_text().split("\n")
    count = int(float(lines[0]))
    return [[float(field) for field in line.split()] for line in lines[1:count + 1]]
