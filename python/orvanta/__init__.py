"""Orvanta's cores for numpy: fault-slip data, stereonets and stress inversion.

The functions take and give numpy arrays of float64, angles in degrees, one
value per record, and compute with the same code as ``orvanta-cli`` and the
suite's programs, so they give the numbers the suite's files hold.

Functions
---------
read            a file of the suite, or a focal-mechanism catalogue, as columns
usgs_to_slip    USGS focal solutions to fault-slip records (the converter)
slip_to_focal   fault-slip records to their auxiliary planes (the converter)
kinematic_axes  the P, B and T axes of fault-slip records
invert          the stress inversion, with a bootstrap of its uncertainty
plot            a stereonet or stress figure, as SVG, PNG or PDF

A failure is a ``ValueError`` (what the data or the arguments hold) or an
``OSError`` (``FileNotFoundError`` for a missing file) with the message
``orvanta-cli`` prints. Warnings (a record passed over, resamples left out)
are ``UserWarning``s.
"""

import os as _os

from . import _orvanta
from ._orvanta import FaultTable, Inversion

__version__ = _orvanta.__version__
__all__ = ["read", "formats", "usgs_to_slip", "slip_to_focal", "kinematic_axes", "invert", "plot",
           "FaultTable", "Inversion", "Picture"]

_FIELDS = {
    "slip": ("record", "line", "dip", "dip_direction", "plunge", "trend"),
    "focal": ("record", "line", "dip", "dip_direction", "plunge", "trend"),
    "usgs": ("record", "line", "dip", "dip_direction", "plunge", "trend",
             "focal_dip_direction", "focal_dip", "focal_rake"),
    "direct": ("record", "line", "plunge", "trend"),
}


def _table_keys(self):
    """The names of the table's columns, in order."""
    return _FIELDS[self.kind]


def _table_getitem(self, name):
    if name not in _FIELDS[self.kind]:
        raise KeyError(name)
    return getattr(self, name)


def _table_repr(self):
    return "<orvanta.FaultTable %r: %d %s records, columns %s>" % (
        self.name, len(self), self.kind, ", ".join(_FIELDS[self.kind]))


FaultTable.keys = _table_keys
FaultTable.__getitem__ = _table_getitem
FaultTable.__iter__ = lambda self: iter(_FIELDS[self.kind])
FaultTable.__repr__ = _table_repr
FaultTable.__doc__ = """The records of one file (or of arrays) as columns, one value per record.

Made by :func:`read`, or from arrays of fault-slip records:
``FaultTable(dip, dip_direction, plunge, trend, kind="slip")`` (``kind="focal"``
for records in pairs, each fault followed by its auxiliary plane).

Each column is a numpy array that looks into the table (no copy): ``record``
and ``line`` (uint64; line 0 where it is not known), the fault-slip record
``dip``, ``dip_direction``, ``plunge`` (positive downward: normal slip) and
``trend`` of the slip, and for USGS files and catalogues the focal solution as
read, ``focal_dip_direction``, ``focal_dip`` and ``focal_rake``. A table of
DIRECT.OUT holds ``plunge`` and ``trend`` of its lines. ``kind`` is "usgs",
"slip", "focal" or "direct", ``name`` the file's, ``warnings`` what the
reader warned of. It is a mapping of its columns, so
``pandas.DataFrame(dict(table))`` makes a data frame of it.
"""


def read(path, kind=None, format=None, plane=None, skip_bad=False):
    """Read a file of the suite, or a focal-mechanism catalogue, into columns.

    Parameters
    ----------
    path : str or os.PathLike
        The file.
    kind : {"usgs", "slip", "focal", "direct"}, optional
        The kind of a suite file; told from the file when not given.
    format : str, optional
        A catalogue format (see :func:`formats`: "psmeca-a", "psmeca-c",
        "satsi", "sdr", "ndk", "quakeml"); the focal solutions are read as
        ``orvanta-cli import-focal`` reads them and turned into fault-slip
        records as ``usgs-to-slip`` does.
    plane : {1, 2}, optional
        For catalogues of two nodal planes: which one.
    skip_bad : bool
        For catalogues: a bad line is a warning and left out, not a failure.

    Returns
    -------
    FaultTable
        The records as columns.

    Raises
    ------
    FileNotFoundError, OSError
        The file is missing or cannot be read.
    ValueError
        A record that cannot be read, a file of no kind, a bad option.
    """
    return _orvanta.read(_os.fspath(path), kind, format, 0 if plane is None else int(plane), bool(skip_bad))


def formats():
    """The names of the catalogue formats :func:`read` takes with ``format=``."""
    return _orvanta.formats()


def usgs_to_slip(dip_direction, dip, rake):
    """Turn USGS focal solutions into fault-slip records, as the converter does.

    Each record goes through the converter's own computation: the special
    values moved off (a rake of 0 taken as 1, a dip of 90 as 89, ...), the
    slip axis, its plunge and trend rounded to whole degrees with halves up.
    The arrays hold exactly the numbers ``orvanta-cli usgs-to-slip`` writes.

    Parameters
    ----------
    dip_direction, dip, rake : array_like of float, shape (n,)
        The focal solutions, in degrees.

    Returns
    -------
    dip, dip_direction, plunge, trend : ndarray of float64, shape (n,)
        The fault-slip records: dip and dip direction as moved off the special
        values, the slip's plunge (positive downward) and trend.

    Raises
    ------
    ValueError
        Arrays of different lengths, of no number type, with a NaN or an
        infinity, or an angle too large to turn into radians.
    """
    return _orvanta.usgs_to_slip(dip_direction, dip, rake)


def _fault_columns(dip, dip_direction, plunge, trend):
    if dip_direction is None and plunge is None and trend is None:
        table = dip
        if isinstance(table, FaultTable) or hasattr(table, "keys"):
            return table["dip"], table["dip_direction"], table["plunge"], table["trend"]
        raise ValueError("give the arrays dip, dip_direction, plunge and trend, or a table of them")
    if dip_direction is None or plunge is None or trend is None:
        raise ValueError("give all four arrays dip, dip_direction, plunge and trend")
    return dip, dip_direction, plunge, trend


def slip_to_focal(dip, dip_direction=None, plunge=None, trend=None):
    """The auxiliary plane of each fault-slip record, as the converter writes it.

    ``orvanta-cli slip-to-focal`` writes each record followed by its auxiliary
    plane; these arrays are the auxiliary planes, nothing rounded.

    Parameters
    ----------
    dip, dip_direction, plunge, trend : array_like of float, shape (n,)
        The fault-slip records; or a single :class:`FaultTable` (or mapping of
        those columns) as ``dip``.

    Returns
    -------
    dip, dip_direction, plunge, trend : ndarray of float64, shape (n,)
        The auxiliary planes as fault-slip records.
    """
    return _orvanta.slip_to_focal(*_fault_columns(dip, dip_direction, plunge, trend))


def kinematic_axes(dip, dip_direction=None, plunge=None, trend=None):
    """The P, B and T axes of fault-slip records.

    T lies along n + s, P along n - s and B along n x s, with n the normal into
    the hanging block and s its slip projected onto the plane; each axis by its
    lower end. The same numbers as ``orvanta-cli kinematic-axes``, which writes
    them to a tenth of a degree.

    Parameters
    ----------
    dip, dip_direction, plunge, trend : array_like of float, shape (n,)
        The fault-slip records; or a single :class:`FaultTable` as ``dip``.

    Returns
    -------
    p, b, t : ndarray of float64, shape (n, 2)
        Each axis as (trend, plunge) in degrees.

    Warns
    -----
    UserWarning
        For a slip more than 2 degrees off its plane.

    Raises
    ------
    ValueError
        A slip along its plane's normal, which has no axes (naming the record),
        or bad arrays.
    """
    return _orvanta.kinematic_axes(*_fault_columns(dip, dip_direction, plunge, trend))


def invert(faults, planes=None, bootstrap=0, seed=None, method="refined", kind=None, progress=None):
    """The stress tensor whose resolved shear fits the slips of the faults best.

    The inversion of ``orvanta-cli invert``: Michael's (1984) linear least
    squares, refined to the least sum of 4 sin^2(misfit/2) (Angelier 1979);
    for two planes per event the more unstable plane (Vavrycuk 2014). The same
    input and seed give the same numbers as the command.

    Parameters
    ----------
    faults : str, os.PathLike or FaultTable
        A file of faults (fault-slip records, pseudo focal or USGS focal
        solutions), or what :func:`read` returned for one.
    planes : {"first", "best", "random"}, optional
        For two planes per event (pseudo focal and USGS files): the plane
        listed first, the more unstable one ("best", the default), or one
        drawn from the seed. Given for fault-slip records, each record is
        taken with its auxiliary plane.
    bootstrap : int
        Resamples of the events (0: none): the 95% cones of the axes, the 95%
        interval of phi and the resampled axes.
    seed : int, optional
        The root seed of the resamples and of ``planes="random"`` (0 when not
        given); the same seed gives the same figures on every machine.
    method : {"refined", "linear"}
        "linear" gives the linear step's tensor alone (no bootstrap).
    kind : {"slip", "focal", "usgs"}, optional
        The kind of a file given by path, when not told from the file.
    progress : callable, optional
        Called as ``progress(done, total)`` about ten times a second during
        a bootstrap; an exception it raises stops the bootstrap and passes on.

    Returns
    -------
    Inversion
        ``sigma1``, ``sigma2``, ``sigma3`` as (trend, plunge) in degrees (sigma1
        the most compressive), ``phi``, ``misfit`` (mean, degrees), per event
        ``misfits``, ``predicted`` (trend, plunge), ``records`` and ``planes``,
        the normalised ``tensor`` (north, east, down; trace 0, sigma1 - sigma3
        = 1) and its ``values``; after a bootstrap ``cone95``, ``phi95``,
        ``resampled_axes`` (m, 3, 2), ``resampled_phi`` (m,) and ``failed``.

    Raises
    ------
    KeyboardInterrupt
        Ctrl-C during a bootstrap.
    ValueError
        A set that cannot constrain the tensor (with the reason), a refinement
        that does not converge, bad options.
    OSError
        The file cannot be read.

    Notes
    -----
    The work runs without the interpreter lock: other Python threads go on.
    """
    return _orvanta.invert(faults, planes, int(bootstrap), None if seed is None else int(seed), method, kind,
                           progress)


def _inversion_repr(self):
    lines = []
    for k, (trend, plunge) in enumerate((self.sigma1, self.sigma2, self.sigma3)):
        line = "sigma%d %.1f %.1f" % (k + 1, trend, plunge)
        if self.bootstrapped:
            line += " cone95 %.1f" % self.cone95[k]
        lines.append(line)
    phi = "phi %.3f" % self.phi
    if self.bootstrapped:
        phi += " ci95 %.3f %.3f" % self.phi95
    lines += [phi, "misfit %.1f" % self.misfit]
    return "<orvanta.Inversion of %r (%d events, %s)\n%s>" % (self.name, self.events, self.method, "\n".join(lines))


Inversion.__repr__ = _inversion_repr
Inversion.plot = lambda self, path=None, **options: plot(self, path, **options)
Inversion.__doc__ = "The result of :func:`invert`; ``plot()`` draws its stress figure."


class Picture:
    """A figure's bytes in one format, shown by Jupyter.

    Attributes
    ----------
    data : bytes
        The SVG, PNG or PDF document.
    format : {"svg", "png", "pdf"}
    """

    def __init__(self, data, format):
        self.data = data
        self.format = format

    def _repr_png_(self):
        return self.data if self.format == "png" else None

    def _repr_svg_(self):
        return self.data.decode("utf-8") if self.format == "svg" else None

    def save(self, path):
        """Write the picture to ``path``."""
        with open(path, "wb") as out:
            out.write(self.data)

    def __repr__(self):
        return "<orvanta.Picture %s, %d bytes>" % (self.format, len(self.data))


def plot(source, path=None, *, format=None, size=None, show=None, projection="equal-area", hemisphere="lower",
         arrows="plane", grid=False, kernel="exponential-kamb", unit="sigma", kind=None):
    """Draw a stereonet (or a stress figure) as ``orvanta-cli plot`` does.

    Parameters
    ----------
    source : str, os.PathLike, FaultTable or Inversion
        A file of the suite, the records of a table, or an inversion (its
        stress figure: planes, observed and predicted slips, the principal
        axes with their cones, and the Mohr diagram).
    path : str or os.PathLike, optional
        Where to write the picture as well; its extension (.svg, .png, .pdf)
        gives the format unless ``format`` does.
    format : {"png", "svg", "pdf"}, optional
        PNG when neither this nor ``path`` says.
    size : int, optional
        The side in pixels (SVG, PNG; 1200) or points (PDF; 600).
    show : str, optional
        Layers, of "planes,poles,slip,pt,density,lines"; by default planes,
        slip, pt and lines, densities for more than 5000 records.
    projection : {"equal-area", "equal-angle"}
    hemisphere : {"lower", "upper"}
    arrows : {"plane", "pole"}
        Slip arrows on the plane (Angelier) or at the pole (Hoeppener).
    grid : bool
        The 10-degree net.
    kernel : {"exponential-kamb", "kamb"}
    unit : {"sigma", "uniform"}
        Density contours in standard deviations or multiples of uniform.
    kind : {"usgs", "slip", "focal", "direct"}, optional
        The kind of a file given by path.

    Returns
    -------
    Picture
        Shown by Jupyter (``_repr_png_``, ``_repr_svg_``).
    """
    if path is not None:
        path = _os.fspath(path)
    data, fmt = _orvanta.plot(source, path, format=format, size=size, show=show, projection=projection,
                              hemisphere=hemisphere, arrows=arrows, grid=grid, kernel=kernel, unit=unit, kind=kind)
    return Picture(data, fmt)
