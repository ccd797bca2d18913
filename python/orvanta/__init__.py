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
invert_grid     the damped stress inversion over a grid of focal mechanisms
plot            a stereonet or stress figure, as SVG, PNG or PDF

A failure is a ``ValueError`` (what the data or the arguments hold) or an
``OSError`` (``FileNotFoundError`` for a missing file) with the message
``orvanta-cli`` prints. Warnings (a record passed over, resamples left out)
are ``UserWarning``s.
"""

import os as _os

from . import _orvanta
from ._orvanta import FaultTable, GridInversion, Inversion

__version__ = _orvanta.__version__
__all__ = ["read", "formats", "usgs_to_slip", "slip_to_focal", "kinematic_axes", "invert", "invert_grid", "plot",
           "FaultTable", "Inversion", "GridInversion", "Picture"]

_FIELDS = {
    "slip": ("record", "line", "dip", "dip_direction", "plunge", "trend"),
    "focal": ("record", "line", "dip", "dip_direction", "plunge", "trend"),
    "usgs": ("record", "line", "dip", "dip_direction", "plunge", "trend",
             "focal_dip_direction", "focal_dip", "focal_rake"),
    "direct": ("record", "line", "plunge", "trend"),
}


# A catalogue's events: where each lies and how large it is.
_PLACE_FIELDS = ("longitude", "latitude", "depth", "magnitude")


def _table_keys(self):
    """The names of the table's columns, in order."""
    return _FIELDS[self.kind] + (_PLACE_FIELDS if self.format is not None else ())


def _table_getitem(self, name):
    if name not in _table_keys(self):
        raise KeyError(name)
    return getattr(self, name)


def _table_repr(self):
    return "<orvanta.FaultTable %r: %d %s records, columns %s>" % (
        self.name, len(self), self.kind, ", ".join(_table_keys(self)))


FaultTable.keys = _table_keys
FaultTable.__getitem__ = _table_getitem
FaultTable.__iter__ = lambda self: iter(_table_keys(self))
FaultTable.__repr__ = _table_repr
FaultTable.__doc__ = """The records of one file (or of arrays) as columns, one value per record.

Made by :func:`read`, or from arrays of fault-slip records:
``FaultTable(dip, dip_direction, plunge, trend, kind="slip")`` (``kind="focal"``
for records in pairs, each fault followed by its auxiliary plane).

Each column is a numpy array that looks into the table (no copy): ``record``
and ``line`` (uint64; line 0 where it is not known), the fault-slip record
``dip``, ``dip_direction``, ``plunge`` (positive downward: normal slip) and
``trend`` of the slip, and for USGS files and catalogues the focal solution as
read, ``focal_dip_direction``, ``focal_dip`` and ``focal_rake``. A catalogue
read with ``format=`` holds its events too: ``longitude`` and ``latitude``
(degrees east and north), ``depth`` (km) and ``magnitude`` (a scalar moment's
Mw where the format gives a moment), NaN where the format does not tell, and
``tensor`` (n, 6), the moment tensor as Mrr, Mtt, Mpp, Mrt, Mrp, Mtp (Global
CMT: r up, t south, p east) in the catalogue's unit, NaN where it holds none
(NDK and QuakeML hold them); ``tensor`` is not one of the mapping's columns.
A table of DIRECT.OUT holds ``plunge`` and ``trend`` of its lines. ``kind`` is "usgs",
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
        records as ``usgs-to-slip`` does; the table then holds each event's
        ``longitude``, ``latitude``, ``depth``, ``magnitude`` and moment
        ``tensor`` as well (NaN where the format does not tell).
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
        = 1) and its ``values``; ``undefined``, three booleans that mark the
        axes phi at 0 or 1 leaves undefined (two equal principal stresses:
        only the plane of the two is known; the command prints "sigmaK
        undefined"); ``shmax``, the azimuth (0 to 180 degrees) of the largest
        horizontal compression from the whole tensor (Lund and Townend 2007;
        NaN where the horizontal stresses are equal); ``regime``, the World
        Stress Map class of the axes' plunges (Zoback 1992): "NF", "NS", "SS",
        "TS", "TF" or "U"; after a bootstrap ``cone95``, ``phi95``,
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
        if self.undefined[k]:
            lines.append("sigma%d undefined" % (k + 1))
            continue
        line = "sigma%d %.1f %.1f" % (k + 1, trend, plunge)
        if self.bootstrapped:
            line += " cone95 %.1f" % self.cone95[k]
        lines.append(line)
    phi = "phi %.3f" % self.phi
    if self.bootstrapped:
        phi += " ci95 %.3f %.3f" % self.phi95
    lines += [phi, "misfit %.1f" % self.misfit, "shmax %.1f" % self.shmax, "regime %s" % self.regime]
    return "<orvanta.Inversion of %r (%d events, %s)\n%s>" % (self.name, self.events, self.method, "\n".join(lines))


Inversion.__repr__ = _inversion_repr
Inversion.plot = lambda self, path=None, **options: plot(self, path, **options)
Inversion.__doc__ = "The result of :func:`invert`; ``plot()`` draws its stress figure."


def invert_grid(table, damping=1.0, method="refined", min_events=0, planes="first", fraction_valid=None,
                bootstrap=0, seed=None, time_space_ratio=1.0, progress=None):
    """The stress at every node of a grid of focal mechanisms, neighbours damped together.

    The damped inversion of ``orvanta-cli invert-grid`` (Hardebeck and Michael
    2006), with the bootstrap of MSATSI (Martinez-Garzon et al. 2014): rows of
    equal coordinates form a node, nodes one grid step apart along one
    coordinate are neighbours, and empty places between nodes along a grid
    line are damped across. The same table, options and seed give the same
    numbers as the command.

    Parameters
    ----------
    table : str, os.PathLike or mapping of array_like
        A grid table file (one mechanism a line: ``x y dip-direction dip
        rake`` or ``x y z t dip-direction dip rake``), or its columns by name:
        ``x``, ``y`` (and ``z``, ``t`` for four dimensions), ``dip_direction``,
        ``dip`` and ``rake`` (a dict of arrays, a pandas DataFrame). Dip
        directions are taken modulo 360; a dip past 90 is turned over (180 -
        dip, dip direction + 180, -rake), as the reader does.
    damping : float or "auto"
        The damping E between neighbours (1); "auto" takes the corner of the
        trade-off curve of 41 dampings from 0.01 to 100 (``damping`` of the
        result says which).
    method : {"refined", "linear"}
        The damped linear inversion alone, or refined to the least angular
        misfit with the same damping (the default).
    min_events : int
        Nodes with fewer mechanisms are left out, each with a warning.
    planes : {"first", "best", "random"}
        The given plane, the more unstable one, or (for the bootstrap) the
        given plane with probability ``fraction_valid``.
    fraction_valid : float, optional
        For ``planes="random"``: the probability of the given plane (0.5).
    bootstrap : int
        Resamples of every node's mechanisms, all nodes solved together (0:
        none): the 95% cones of the axes, the intervals of phi and SHmax.
    seed : int, optional
        The root seed of the resamples (0 when not given).
    time_space_ratio : float
        Time neighbours (the fourth coordinate) are damped by E times this (1).
    progress : callable, optional
        Called as ``progress(done, total)`` about ten times a second during
        a bootstrap; an exception it raises stops the bootstrap and passes on.

    Returns
    -------
    GridInversion
        One value per node in arrays named as the command's columns:
        ``coordinates`` (n, 2 or 4; also ``x``, ``y``, ``z``, ``t``),
        ``events``, ``s1_trend``, ``s1_plunge`` ... ``s3_plunge`` (degrees,
        lower hemisphere), ``phi``, ``shmax`` (0 to 180, NaN where undefined),
        ``regime`` ("NF" ... "U"), ``undefined`` (n, 3), ``misfit``; after a
        bootstrap ``s1_cone``, ``s2_cone``, ``s3_cone``, ``phi_lo``,
        ``phi_hi``, ``shmax_lo``, ``shmax_hi`` (the SHmax interval may pass
        below 0 or above 180), ``kept`` and ``failed``.

    Warns
    -----
    UserWarning
        A node left out for ``min_events``, a refinement cut short, resamples
        that failed at some node.

    Raises
    ------
    KeyboardInterrupt
        Ctrl-C during a bootstrap.
    ValueError
        A bad table or option, a grid off its lattice, a node that cannot be
        inverted, every node left out.
    OSError
        The file cannot be read.

    Notes
    -----
    The work runs without the interpreter lock: other Python threads go on.
    """
    if not hasattr(table, "keys"):
        table = _os.fspath(table)
    return _orvanta.invert_grid(table, damping=damping if isinstance(damping, str) else float(damping),
                                method=method, min_events=int(min_events), planes=planes,
                                fraction_valid=None if fraction_valid is None else float(fraction_valid),
                                bootstrap=int(bootstrap), seed=None if seed is None else int(seed),
                                time_space_ratio=float(time_space_ratio), progress=progress)


_GRID_PLACES = ("x", "y", "z", "t")
_GRID_COLUMNS = ("events", "s1_trend", "s1_plunge", "s2_trend", "s2_plunge", "s3_trend", "s3_plunge", "phi",
                 "shmax", "regime")
_GRID_SPREAD = ("s1_cone", "s2_cone", "s3_cone", "phi_lo", "phi_hi", "shmax_lo", "shmax_hi")


def _grid_keys(self):
    """The names of the columns, in the order of ``orvanta-cli invert-grid``'s table."""
    return _GRID_PLACES[:self.dimensions] + _GRID_COLUMNS + (_GRID_SPREAD if self.bootstrapped else ())


def _grid_getitem(self, name):
    if name not in _grid_keys(self):
        raise KeyError(name)
    if name in _GRID_PLACES:
        return self.coordinates[:, _GRID_PLACES.index(name)]
    return getattr(self, name)


def _grid_place(k):
    def place(self):
        if k >= self.dimensions:
            raise AttributeError("a grid of %d dimensions has no %s" % (self.dimensions, _GRID_PLACES[k]))
        return self.coordinates[:, k]
    return property(place, doc="The %s coordinate of each node." % _GRID_PLACES[k])


for _k, _name in enumerate(_GRID_PLACES):
    setattr(GridInversion, _name, _grid_place(_k))
GridInversion.keys = _grid_keys
GridInversion.__getitem__ = _grid_getitem
GridInversion.__iter__ = lambda self: iter(_grid_keys(self))
GridInversion.__repr__ = lambda self: "<orvanta.GridInversion: %d nodes of %d dimensions, damping %g%s>" % (
    len(self), self.dimensions, self.damping, ", bootstrapped" if self.bootstrapped else "")
GridInversion.__doc__ = """The result of :func:`invert_grid`: one value per node in arrays.

A mapping of the columns of ``orvanta-cli invert-grid``'s table (``x``, ``y``
[``z``, ``t``], ``events``, ``s1_trend`` ... ``regime``, and after a bootstrap
``s1_cone`` ... ``shmax_hi``), so ``pandas.DataFrame(dict(result))`` makes a
data frame of it; the numbers unrounded.
"""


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
