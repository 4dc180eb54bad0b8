"""Converts every .tmot recording in a folder into a TRC table in metres beside it, on this
machine's threads or, with --dask, as a Dask bag: python3 convert_folder.py FOLDER [--dask]

Each recording gives (recording, table written, None) or (recording, None, why it failed), so
that one damaged recording does not stop the others."""
import concurrent.futures
import pathlib
import sys

import vantrel


def to_trc(recording):
    """Converts one recording; what became of it."""
    try:
        return recording, vantrel.convert(recording, pathlib.Path(recording).with_suffix(".trc"),
                                          units="m"), None
    except vantrel.Error as error:
        return recording, None, str(error)


def recordings_in(folder):
    return sorted(str(path) for path in pathlib.Path(folder).glob("*.tmot"))


def convert_with_threads(folder):
    # convert() lets go of the interpreter while it reads and writes, so threads run at once.
    with concurrent.futures.ThreadPoolExecutor() as pool:
        return list(pool.map(to_trc, recordings_in(folder)))


def convert_with_dask(folder):
    import dask.bag

    # On one machine the bag runs on processes; with dask.distributed's Client, on a cluster's.
    return dask.bag.from_sequence(recordings_in(folder), partition_size=8).map(to_trc).compute()


if __name__ == "__main__":
    convert = convert_with_dask if "--dask" in sys.argv[2:] else convert_with_threads
    for recording, written, failure in convert(sys.argv[1]):
        print(f"{recording}: {written or failure}")
