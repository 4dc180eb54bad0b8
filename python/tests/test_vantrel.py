"""The vantrel module as a lab's script uses it: read a recording, check it, convert it."""
import ast
import errno
import importlib
import inspect
import math
import os
import pathlib
import pickle
import re
import signal
import struct
import threading
import warnings

import numpy as np
import pytest

import vantrel

SAMPLES = pathlib.Path(__file__).resolve().parents[2] / "samples"
EXAMPLES = pathlib.Path(__file__).resolve().parents[1] / "examples"
WALK = str(SAMPLES / "walk.tmot")
REACH = str(SAMPLES / "reach.bin")
# Settings that the data of reach.bin contradict: its positions read as angles.
WRONG = dict(tracker="Orvanta", rate=120, items=["ODATA_ORI", "ODATA_POS", "ODATA_CRLF"])


def test_read_gives_the_points_and_what_the_recording_holds():
    walk = vantrel.read(WALK)
    assert walk.points.shape == (240, 12, 3)
    assert walk.points.dtype == np.float32
    assert walk.points.flags["C_CONTIGUOUS"]
    assert walk.labels[:5] == ["S1O", "S1X", "S1Y", "S1Z", "S2O"]
    assert walk.rate == 120.0 and walk.frames == 240
    assert walk.sensors == [1, 2, 3]
    assert [(e.time, e.source, e.kind) for e in walk.events] == [
        (0.5, 1, "press"), (0.75, 1, "release"), (1.25, 1, "press"),
        (pytest.approx(1.4166666), 1, "release")]
    assert walk.warnings == []
    assert walk.unit == "cm"
    assert walk.settings["tracker"] == "Orvanta"
    assert walk.settings["items"][:2] == ["ODATA_POS", "ODATA_ORI"]
    assert walk.settings["angle_unit"] == "degrees"
    np.testing.assert_allclose(walk.times[:3], [0, 1 / 120, 2 / 120])
    # The axis tips lie one unit from their origin.
    tips = walk.points[:, 1:4, :] - walk.points[:, :1, :]
    np.testing.assert_allclose(np.linalg.norm(tips, axis=2), 1, atol=1e-5)


def test_the_points_are_the_tables_points_in_any_unit(tmp_path):
    table = tmp_path / "walk.csv"
    assert vantrel.convert(WALK, str(table)) == str(table)
    columns = np.loadtxt(table, delimiter=",", skiprows=1)
    walk = vantrel.read(WALK)
    np.testing.assert_allclose(columns[:, 0], walk.times, atol=1e-6)
    np.testing.assert_allclose(columns[:, 1:], walk.points.reshape(240, -1), atol=0.5e-4)
    metres = vantrel.read(WALK, units="m")
    assert metres.unit == "m"
    np.testing.assert_allclose(metres.points, walk.points / 100, rtol=1e-6)


def test_a_raw_stream_with_named_settings():
    reach = vantrel.read(REACH, tracker="orvanta", rate="120 Hz", items="ODATA_POS,ODATA_ORI,ODATA_CRLF")
    same = vantrel.read(REACH, tracker=0, rate=120, items=["ODATA_POS", "ODATA_ORI", 1])
    assert reach.points.shape == (120, 8, 3)
    np.testing.assert_array_equal(reach.points, same.points)
    assert reach.settings["tracker"] == "Orvanta" and reach.unit == "in"


@pytest.mark.parametrize("call, kind, reason", [
    (lambda: vantrel.read(REACH), vantrel.Error, "holds no usable tracker settings"),
    (lambda: vantrel.read(REACH, tracker="Orvnta"), ValueError, "did you mean 'Orvanta'?"),
    (lambda: vantrel.read(REACH, tracker="Orvanta", rate="119,88"), ValueError,
     "rate='119,88' has a decimal comma"),
    (lambda: vantrel.read(WALK, units="furlong"), ValueError, "unknown unit 'furlong'"),
    (lambda: vantrel.convert(WALK, "walk.csv", format="trc"), ValueError,
     "output=walk.csv names a csv file, but format= asks for trc"),
    (lambda: vantrel.convert(WALK, format="xls"), ValueError, "unknown format 'xls'"),
    (lambda: vantrel.convert(WALK, ""), ValueError, "output= needs the name of a file"),
    (lambda: vantrel.read(REACH, tracker="Orvanta", detect=True), ValueError,
     "detect=True and tracker= exclude each other"),
    (lambda: vantrel.convert(WALK, WALK), vantrel.Error, "is the input itself; name another with output="),
])
def test_errors_say_why_in_pythons_words(call, kind, reason):
    with pytest.raises(vantrel.Error, match=reason) as raised:
        call()
    assert isinstance(raised.value, kind)
    assert not any(flag in str(raised.value) for flag in ["--", "-o ", "-n "])


def unreadable(tmp_path):
    locked = tmp_path / "locked.tmot"
    locked.write_bytes(pathlib.Path(WALK).read_bytes())
    locked.chmod(0)
    return locked


# Each call, built in the test's folder, and the path its error names, as the call was given it.
@pytest.mark.parametrize("call, kind, error", [
    (lambda tmp: (vantrel.read, [tmp / "missing.tmot"], tmp / "missing.tmot"),
     FileNotFoundError, errno.ENOENT),
    (lambda tmp: (vantrel.read, [str(tmp)], str(tmp)), IsADirectoryError, errno.EISDIR),
    (lambda tmp: (vantrel.convert, [WALK, tmp / "none" / "walk.c3d"], tmp / "none" / "walk.c3d"),
     FileNotFoundError, errno.ENOENT),
    (lambda tmp: (vantrel.convert, [os.fsencode(WALK), os.fsencode(tmp / "none" / "w.csv")],
                  os.fsencode(tmp / "none" / "w.csv")), FileNotFoundError, errno.ENOENT),
    # The events table beside the table, named as the table was.
    (lambda tmp: (vantrel.convert, [WALK, tmp / "walk.csv"], str(tmp / "walk.events.csv")),
     IsADirectoryError, errno.EISDIR),
    pytest.param(lambda tmp: (vantrel.read, [unreadable(tmp)], unreadable(tmp)),
                 PermissionError, errno.EACCES,
                 marks=pytest.mark.skipif(os.geteuid() == 0, reason="root reads any file")),
    # sysfs lets no one, root neither, make a file at its top.
    pytest.param(lambda tmp: (vantrel.convert, [WALK, "/sys/walk.csv"], "/sys/walk.csv"),
                 PermissionError, errno.EACCES,
                 marks=pytest.mark.skipif(not os.path.isdir("/sys/kernel"), reason="no sysfs")),
])
def test_files_the_system_refuses_raise_oserrors_as_open_does(tmp_path, call, kind, error):
    (tmp_path / "walk.events.csv").mkdir()
    function, arguments, named = call(tmp_path)
    with pytest.raises(kind) as raised:
        function(*arguments)
    refused = raised.value
    assert isinstance(refused, vantrel.FileError) and isinstance(refused, vantrel.Error)
    assert refused.errno == error and refused.strerror == os.strerror(error)
    assert refused.filename == named and type(refused.filename) is type(named)
    # As a pool of processes hands it back.
    again = pickle.loads(pickle.dumps(refused))
    assert type(again) is type(refused) and again.filename == refused.filename


def test_convert_writes_every_format_and_keeps_what_it_must(tmp_path):
    for name in ["walk.c3d", "walk.trc", "walk.csv"]:
        written = vantrel.convert(WALK, str(tmp_path / name), units=None)
        assert pathlib.Path(written).stat().st_size > 0
    assert (tmp_path / "walk.events.csv").read_text().startswith("time_s,source,kind\n0.5,1,press\n")
    assert (tmp_path / "walk.c3d").read_bytes()[1] == 0x50
    kept = (tmp_path / "walk.trc").read_bytes()
    with pytest.raises(vantrel.Error, match="exists, and no_clobber=True keeps it"):
        vantrel.convert(WALK, str(tmp_path / "walk.trc"), no_clobber=True)
    assert (tmp_path / "walk.trc").read_bytes() == kept


def test_an_output_folder_takes_the_file_and_a_misnamed_file_is_said(tmp_path):
    folder = tmp_path / "session"
    folder.mkdir()
    assert pathlib.Path(vantrel.convert(WALK, folder)) == folder / "walk.c3d"
    assert (folder / "walk.c3d").stat().st_size > 0
    with pytest.warns(vantrel.Warning, match=r"holds a C3D file, whatever its name says; .* format="):
        vantrel.convert(WALK, tmp_path / "walk.xlsx")


def test_convert_writes_c3d_files_in_the_unit_asked_for(tmp_path):
    def first_point_and_units(path):
        data = pathlib.Path(path).read_bytes()
        data_start = (struct.unpack_from("<H", data, 16)[0] - 1) * 512
        return struct.unpack_from("<4f", data, data_start), data[512:data_start]

    own, own_parameters = first_point_and_units(vantrel.convert(WALK, str(tmp_path / "own.c3d")))
    mm, mm_parameters = first_point_and_units(
        vantrel.convert(WALK, str(tmp_path / "mm.c3d"), units="mm"))
    # walk.tmot is in centimetres.
    assert mm[:3] == pytest.approx([10 * v for v in own[:3]]) and mm[3] == own[3]
    assert b"mm  \x1aDistance measurement units" in mm_parameters
    assert b"cm  \x1aDistance measurement units" in own_parameters


def test_wrong_settings_warn_and_strict_fails(tmp_path):
    assert vantrel.read(REACH, **WRONG).warnings
    with pytest.warns(vantrel.Warning, match="check the"):
        vantrel.convert(REACH, str(tmp_path / "reach.c3d"), **WRONG)
    with pytest.raises(vantrel.Error, match="looks wrong for its settings"):
        vantrel.convert(REACH, str(tmp_path / "strict.c3d"), strict=True, **WRONG)
    assert not (tmp_path / "strict.c3d").exists()


def test_a_warning_made_an_error_stops_the_save(tmp_path):
    (tmp_path / "reach.csv").write_bytes(b"old")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(vantrel.Warning, match="check the"):
            vantrel.convert(REACH, str(tmp_path / "reach.csv"), **WRONG)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["reach.csv"]
    assert (tmp_path / "reach.csv").read_bytes() == b"old"


def test_paths_as_open_takes_them(tmp_path):
    np.testing.assert_array_equal(vantrel.read(pathlib.Path(WALK)).points,
                                  vantrel.read(os.fsencode(WALK)).points)
    # A name whose bytes are no UTF-8 is written as given, and given back as it was given.
    folder = os.fsencode(tmp_path)
    odd = folder + b"/\xff.csv"
    assert vantrel.convert(os.fsencode(WALK), odd) == odd
    assert sorted(os.listdir(folder)) == [b"\xff.csv", b"\xff.events.csv"]
    assert vantrel.convert(pathlib.Path(WALK), pathlib.Path(os.fsdecode(odd))) == os.fsdecode(odd)
    assert vantrel.convert(WALK, os.fsdecode(folder + b"/\xfe.trc")) == os.fsdecode(folder + b"/\xfe.trc")
    with pytest.raises(FileNotFoundError) as missing:
        vantrel.read(folder + b"/\xff.tmot")
    assert missing.value.filename == folder + b"/\xff.tmot"
    with pytest.raises(ValueError, match=r"output=.*\\xff\.csv names a csv file"):
        vantrel.convert(WALK, folder + b"/\xff.csv", format="trc")
    with pytest.raises(TypeError):
        vantrel.read(3.5)


def test_a_path_with_a_nul_byte_is_refused(tmp_path):
    with pytest.raises(ValueError, match="null byte"):
        vantrel.convert(WALK, str(tmp_path / "out.csv") + "\0.c3d")
    with pytest.raises(ValueError, match="null byte"):
        vantrel.read(WALK + "\0")
    assert list(tmp_path.iterdir()) == []


def test_ctrl_c_stops_a_conversion_and_keeps_its_target(tmp_path):
    # Long enough that the interrupt, sent as the conversion warns before its walk, comes while
    # it walks.
    big = tmp_path / "big.bin"
    big.write_bytes(pathlib.Path(REACH).read_bytes() * 5000)
    target = tmp_path / "big.csv"
    target.write_bytes(b"old")
    warned = threading.Event()
    returned = threading.Event()

    def interrupt():
        warned.wait()
        if not returned.is_set():
            os.kill(os.getpid(), signal.SIGINT)

    sender = threading.Thread(target=interrupt)
    sender.start()
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("always")
            warnings.showwarning = lambda *args, **kwargs: warned.set()
            with pytest.raises(KeyboardInterrupt):
                vantrel.convert(str(big), str(target), **WRONG)
    finally:
        returned.set()
        warned.set()
        sender.join()
    assert target.read_bytes() == b"old"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["big.bin", "big.csv"]


def turning_stream():
    """Two Orvanta sensors turning, the first pressing its stylus: records whose settings tell."""
    records = []
    for frame in range(120):
        azimuth, elevation, roll = 0.3 + 0.01 * frame, 0.2, -0.4 + 0.02 * frame
        ca, sa = math.cos(azimuth / 2), math.sin(azimuth / 2)
        ce, se = math.cos(elevation / 2), math.sin(elevation / 2)
        cr, sr = math.cos(roll / 2), math.sin(roll / 2)
        quaternion = (cr * ce * ca + sr * se * sa, sr * ce * ca - cr * se * sa,
                      cr * se * ca + sr * ce * sa, cr * ce * sa - sr * se * ca)
        for sensor in (1, 2):
            pressed = sensor == 1 and frame % 40 >= 30
            records.append(b"QV" + bytes([sensor]) + bytes(5)
                           + struct.pack("<3f", 10.0 * sensor, 5, 30)
                           + struct.pack("<4f", *quaternion) + struct.pack("<I", pressed)
                           + b"\r\n")
    return b"".join(records)


def test_a_raw_stream_read_with_the_settings_its_data_suggest(tmp_path):
    raw = tmp_path / "turning.bin"
    raw.write_bytes(turning_stream())
    turning = vantrel.read(raw, detect=True, rate=120)
    items = ["ODATA_POS", "ODATA_QTRN", "ODATA_STYLUS", "ODATA_CRLF"]
    assert turning.settings["tracker"] == "Orvanta" and turning.settings["items"] == items
    best = turning.proposals[0]
    assert (best.tracker, best.items, best.angle_unit, best.rate) == ("Orvanta", items, "", 120.0)
    assert "inches are assumed" in " ".join(turning.assumed)
    assert not any("rate" in line for line in turning.assumed)
    named = vantrel.read(raw, tracker="Orvanta", rate=120, items=items)
    np.testing.assert_array_equal(turning.points, named.points)
    assert len(turning.events) == 5
    written = vantrel.convert(raw, tmp_path / "turning.c3d", detect=True)
    assert written == str(tmp_path / "turning.c3d")
    assert (tmp_path / "turning.c3d").stat().st_size > 512
    # The sample reads as well with positions and angles the other way round.
    with pytest.raises(vantrel.Error, match="fit more than one reading"):
        vantrel.read(REACH, detect=True)


def test_errors_name_the_keyword_arguments_not_the_command_lines_options():
    with pytest.raises(vantrel.Error) as refused:
        vantrel.read(REACH)
    assert "name one with tracker=" in str(refused.value)
    assert "or try detect=True" in str(refused.value)
    assert "--" not in str(refused.value)


def test_events_are_named_tuples_with_the_events_tables_times(tmp_path):
    pandas = pytest.importorskip("pandas")
    walk = vantrel.read(WALK)
    vantrel.convert(WALK, tmp_path / "walk.csv")
    table = pandas.read_csv(tmp_path / "walk.events.csv")
    events = pandas.DataFrame(walk.events)
    assert list(events.columns) == ["time", "source", "kind"]
    # The float's 1.4166666 reads as the table writes it, not as 1.41666662693.
    assert events["time"].tolist() == table["time_s"].tolist()
    assert walk.events[3] == (1.4166666, 1, "release") and walk.events[3].kind == "release"
    assert pickle.loads(pickle.dumps(walk.events)) == walk.events


def test_points_by_label_and_as_dataframes_with_the_tables_columns(tmp_path):
    pandas = pytest.importorskip("pandas")
    walk = vantrel.read(WALK, units="m")
    assert np.shares_memory(walk["S2Y"], walk.points)
    np.testing.assert_array_equal(walk["S2Y"], walk.points[:, walk.labels.index("S2Y")])
    assert "S3Z" in walk and "S4O" not in walk
    with pytest.raises(KeyError, match="did you mean 'S1O'"):
        walk["S1o"]

    vantrel.convert(WALK, tmp_path / "walk.csv", units="m")
    table = pandas.read_csv(tmp_path / "walk.csv")
    wide = walk.to_dataframe()
    assert list(wide.columns) == list(table.columns)
    np.testing.assert_allclose(wide.to_numpy(), table.to_numpy(), atol=0.5e-4)

    long = walk.to_dataframe("long")
    assert list(long.columns) == ["time_s", "point", "X_m", "Y_m", "Z_m"]
    assert len(long) == walk.frames * len(walk.labels)
    row = long[(long.point == "S2Y")].iloc[7]
    assert row.time_s == walk.times[7]
    np.testing.assert_array_equal(row[["X_m", "Y_m", "Z_m"]].to_numpy(float), walk["S2Y"][7])
    with pytest.raises(ValueError, match="'wide' or 'long'"):
        walk.to_dataframe("tall")


def rotation(quaternions):
    """The rotation matrices of unit quaternions (w, x, y, z), their columns the turned axes."""
    w, x, y, z = np.moveaxis(quaternions.astype(float), -1, 0)
    return np.stack([
        np.stack([1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)], -1),
        np.stack([2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)], -1),
        np.stack([2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)], -1),
    ], -1)


def quaternion_stream(quaternions):
    """One Orvanta sensor holding each quaternion (w, x, y, z) for a frame."""
    return b"".join(b"QV\x01" + bytes(5) + struct.pack("<3f", 10, 5, 30) + struct.pack("<4f", *q)
                    + b"\r\n" for q in quaternions)


def test_orientations_are_the_quaternions_that_turn_the_axes_to_their_tips(tmp_path):
    walk = vantrel.read(WALK, units="mm")
    quaternions = walk.orientations
    assert quaternions.shape == (240, 3, 4) and quaternions.dtype == np.float32
    assert (quaternions[..., 0] >= 0).all()
    np.testing.assert_allclose(np.linalg.norm(quaternions, axis=2), 1, atol=1e-6)
    points = walk.points.reshape(240, 3, 4, 3).astype(float)
    # The tips lie a centimetre, the recording's unit, from their origin.
    axes = np.swapaxes(points[:, :, 1:] - points[:, :, :1], -1, -2) / 10
    np.testing.assert_allclose(rotation(quaternions), axes, atol=2e-4)
    # A raw stream's quaternions come back as written, or negated, the same turn: no turn, half
    # turns about each axis and others, so that w, x, y and z are each the largest in turn.
    written = np.array([(1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1), (0.5, 0.5, -0.5, 0.5),
                        (0.1, -0.7, 0.1, 0.7), (0.2, 0.1, -0.9, 0.3), (0.3, 0.1, 0.2, -0.9)])
    written /= np.linalg.norm(written, axis=1, keepdims=True)
    raw = tmp_path / "still.bin"
    raw.write_bytes(quaternion_stream(written))
    still = vantrel.read(raw, tracker="Orvanta", rate=120, items="ODATA_POS,ODATA_QTRN,ODATA_CRLF")
    read = still.orientations[:, 0].astype(float)
    apart = np.minimum(abs(read - written).max(1), abs(read + written).max(1))
    assert (apart < 1e-5).all(), apart
    positions = vantrel.read(REACH, tracker="Orvanta", rate=120, items=["ODATA_POS", "ODATA_CRLF"])
    assert positions.orientations is None


def public(names):
    return [name for name in names if not name.startswith("_")]


def test_every_function_class_and_field_says_what_it_is():
    for name in public(dir(vantrel)):
        member = getattr(vantrel, name)
        assert inspect.getdoc(member), name
        if inspect.isclass(member) and not issubclass(member, BaseException):
            for field in public(vars(member)):
                assert inspect.getdoc(getattr(member, field)), f"{name}.{field}"


def stub_file():
    """The stubs: a stub-only package where the wheel installed the module, else beside it."""
    beside = pathlib.Path(vantrel.__file__).parent
    package = beside / "vantrel-stubs" / "__init__.pyi"
    return package if package.exists() else beside / "vantrel.pyi"


def test_the_stubs_name_what_the_module_holds():
    tree = ast.parse(stub_file().read_text())
    declared = {node.name: node for node in tree.body if isinstance(node, (ast.ClassDef, ast.FunctionDef))}
    declared.update({node.target.id: node for node in tree.body if isinstance(node, ast.AnnAssign)})
    assert set(public(dir(vantrel))) <= set(declared)
    for name, node in declared.items():
        if isinstance(node, ast.ClassDef) and not issubclass(getattr(vantrel, name), BaseException):
            fields = {item.name if hasattr(item, "name") else item.target.id for item in node.body
                      if isinstance(item, (ast.FunctionDef, ast.AnnAssign))}
            assert set(public(vars(getattr(vantrel, name)))) - {"count", "index"} <= fields, name
    # The functions take the arguments the stubs name, in their order.
    for function in [vantrel.read, vantrel.convert]:
        stub = declared[function.__name__].args
        taken = re.findall(r"(\w+):", function.__doc__.splitlines()[0])
        assert [a.arg for a in stub.args + stub.kwonlyargs] == taken


@pytest.fixture
def convert_folder(monkeypatch):
    """The example that docs/python.md shows; on sys.path for Dask's worker processes too."""
    monkeypatch.syspath_prepend(str(EXAMPLES))
    return importlib.import_module("convert_folder")


@pytest.mark.parametrize("way", [
    "convert_with_threads",
    pytest.param("convert_with_dask", marks=pytest.mark.skipif(
        importlib.util.find_spec("dask") is None, reason="Dask is not installed")),
])
def test_a_folder_converts_at_once_and_a_damaged_recording_stops_no_other(tmp_path, convert_folder, way):
    for name in ["a", "b", "c"]:
        (tmp_path / f"{name}.tmot").write_bytes(pathlib.Path(WALK).read_bytes())
    (tmp_path / "broken.tmot").write_bytes(b"no recording")
    results = getattr(convert_folder, way)(tmp_path)
    assert [pathlib.Path(recording).name for recording, _, _ in results] == [
        "a.tmot", "b.tmot", "broken.tmot", "c.tmot"]
    failures = {pathlib.Path(recording).name: why for recording, _, why in results if why}
    assert list(failures) == ["broken.tmot"] and "broken.tmot" in failures["broken.tmot"]
    # Each table is the one a conversion on its own writes, but for the name in its first line.
    alone = pathlib.Path(vantrel.convert(WALK, tmp_path / "alone.trc", units="m")).read_text()
    for recording, written, _ in results:
        if written:
            assert written == str(pathlib.Path(recording).with_suffix(".trc"))
            assert pathlib.Path(written).read_text().split("\n")[1:] == alone.split("\n")[1:]


def test_the_stubs_type_check_and_tell_a_bytes_path_from_a_str_one(tmp_path, monkeypatch):
    mypy = pytest.importorskip("mypy.api")
    use = tmp_path / "use.py"
    use.write_text("import vantrel\n"
                   "reveal_type(vantrel.convert(b'walk.tmot'))\n"
                   "reveal_type(vantrel.convert('walk.tmot', 'walk.csv'))\n"
                   "reveal_type(vantrel.read('walk.tmot')['S1O'])\n"
                   "vantrel.read('walk.tmot', units='furlong')\n")
    checked = [str(use)]
    stubs = stub_file()
    # The installed stub package is found as pip put it; stubs beside a built module are named.
    if stubs.name == "vantrel.pyi":
        monkeypatch.setenv("MYPYPATH", str(stubs.parent))
        checked.append(str(stubs))
    out, _, status = mypy.run(checked + ["--no-incremental", "--cache-dir", os.devnull])
    revealed = re.findall(r'Revealed type is "([^"]+)"', out)
    assert revealed[:2] == ["builtins.bytes", "builtins.str"] and "float" in revealed[2]
    assert status == 1 and out.count("error:") == 1 and "Literal['furlong']" in out, out
