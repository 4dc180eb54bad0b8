"""Motion-tracker recordings as NumPy arrays, and their conversion into C3D, CSV or TRC."""
import builtins
import os
from typing import Any, Literal, NamedTuple, Sequence, Union, overload

import numpy as np
import numpy.typing as npt

__version__: str

StrPath = Union[str, os.PathLike[str]]
BytesPath = Union[bytes, os.PathLike[bytes]]
AnyPath = Union[StrPath, BytesPath]
Rate = Union[float, str]
Items = Union[str, Sequence[Union[str, int]]]
Unit = Literal["mm", "cm", "m", "in"]
Format = Literal["c3d", "csv", "trc"]

class Error(Exception):
    """A recording that cannot be read, a setting that cannot be taken or a file that cannot be written."""

class SettingError(Error, ValueError):
    """A setting that cannot be taken."""

class FileError(Error, OSError):
    """A file that the system would not read or create."""

class FileNotFoundError(FileError, builtins.FileNotFoundError): ...
class PermissionError(FileError, builtins.PermissionError): ...
class FileExistsError(FileError, builtins.FileExistsError): ...
class IsADirectoryError(FileError, builtins.IsADirectoryError): ...
class NotADirectoryError(FileError, builtins.NotADirectoryError): ...

class Warning(UserWarning):
    """Samples that look wrong for the settings, issued by convert() before it saves."""

class Event(NamedTuple):
    """A stylus button or sync input change."""

    time: float
    source: int
    kind: Literal["press", "release", "sync"]

class Proposal:
    """Settings of a raw stream that its data suggest."""

    @property
    def tracker(self) -> str: ...
    @property
    def items(self) -> list[str | int]: ...
    @property
    def angle_unit(self) -> Literal["degrees", "radians", ""]: ...
    @property
    def distance_unit(self) -> Literal["in", "cm"]: ...
    @property
    def rate(self) -> float: ...
    @property
    def score(self) -> float: ...
    @property
    def evidence(self) -> str: ...

class Recording:
    """What a recording holds, as vantrel.read found it."""

    @property
    def points(self) -> npt.NDArray[np.float32]: ...
    @property
    def labels(self) -> list[str]: ...
    @property
    def rate(self) -> float: ...
    @property
    def frames(self) -> int: ...
    @property
    def sensors(self) -> list[int]: ...
    @property
    def events(self) -> list[Event]: ...
    @property
    def warnings(self) -> list[str]: ...
    @property
    def unit(self) -> Unit: ...
    @property
    def settings(self) -> dict[str, Any]: ...
    @property
    def proposals(self) -> list[Proposal]: ...
    @property
    def assumed(self) -> list[str]: ...
    @property
    def times(self) -> npt.NDArray[np.float64]: ...
    @property
    def orientations(self) -> npt.NDArray[np.float32] | None: ...
    def __getitem__(self, label: str) -> npt.NDArray[np.float32]: ...
    def __contains__(self, label: object) -> bool: ...
    def to_dataframe(self, layout: Literal["wide", "long"] = "wide") -> Any: ...

def read(
    path: AnyPath,
    *,
    tracker: str | int | None = None,
    rate: Rate | None = None,
    items: Items | None = None,
    metric: bool = False,
    degrees: bool | None = None,
    units: Unit | None = None,
    detect: bool = False,
) -> Recording: ...
# The path written comes back as bytes where the one it was made from was given as bytes.
@overload
def convert(
    path: AnyPath,
    output: bytes,
    *,
    tracker: str | int | None = None,
    rate: Rate | None = None,
    items: Items | None = None,
    metric: bool = False,
    degrees: bool | None = None,
    format: Format | None = None,
    units: Unit | None = None,
    strict: bool = False,
    no_clobber: bool = False,
    detect: bool = False,
) -> bytes: ...
@overload
def convert(
    path: bytes,
    output: None = None,
    *,
    tracker: str | int | None = None,
    rate: Rate | None = None,
    items: Items | None = None,
    metric: bool = False,
    degrees: bool | None = None,
    format: Format | None = None,
    units: Unit | None = None,
    strict: bool = False,
    no_clobber: bool = False,
    detect: bool = False,
) -> bytes: ...
@overload
def convert(
    path: AnyPath,
    output: StrPath | os.PathLike[bytes],
    *,
    tracker: str | int | None = None,
    rate: Rate | None = None,
    items: Items | None = None,
    metric: bool = False,
    degrees: bool | None = None,
    format: Format | None = None,
    units: Unit | None = None,
    strict: bool = False,
    no_clobber: bool = False,
    detect: bool = False,
) -> str: ...
@overload
def convert(
    path: StrPath | os.PathLike[bytes],
    output: None = None,
    *,
    tracker: str | int | None = None,
    rate: Rate | None = None,
    items: Items | None = None,
    metric: bool = False,
    degrees: bool | None = None,
    format: Format | None = None,
    units: Unit | None = None,
    strict: bool = False,
    no_clobber: bool = False,
    detect: bool = False,
) -> str: ...
