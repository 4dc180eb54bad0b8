"""Builds the wheel's module with the project's CMake build, which compiles it with pybind11.

VANTREL_BUILD_DIR names a build folder that `make python` configured, whose module is then only
brought up to date; without it, the module is built in a folder of the wheel build's own.
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent.parent
# setuptools' own files go under the project's build folder, not into the sources.
WORK = ROOT / "build" / "wheel" / "setuptools"


def project_version():
    """The version CMakeLists.txt gives the project, which the module reports too."""
    found = re.search(r"project\(vantrel VERSION ([\d.]+)", (ROOT / "CMakeLists.txt").read_text())
    return found.group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = os.environ.get("VANTREL_BUILD_DIR")
        if not build:
            build = str(pathlib.Path(self.build_temp).resolve() / "cmake")
            subprocess.run(["cmake", "-S", str(ROOT), "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                            "-DVANTREL_TESTS=OFF", "-DVANTREL_WINDOW=OFF", "-DVANTREL_MANUAL=OFF",
                            "-DVANTREL_PYTHON=ON", f"-DPython3_EXECUTABLE={sys.executable}"],
                           check=True)
        subprocess.run(["cmake", "--build", build, "--target", "vantrel_python",
                        "-j", str(os.cpu_count() or 1)], check=True)
        built = pathlib.Path(build) / "python"
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built / target.name, target)
        # The stubs as a stub-only package, which type checkers and editors find where pip puts
        # it: a module of one file has nowhere to keep the py.typed that would point to stubs
        # beside it.
        stubs = target.with_name("vantrel-stubs")
        stubs.mkdir(exist_ok=True)
        shutil.copyfile(built / "vantrel.pyi", stubs / "__init__.pyi")


WORK.mkdir(parents=True, exist_ok=True)
setup(version=project_version(),
      ext_modules=[Extension("vantrel", sources=[])],
      cmdclass={"build_ext": CMakeBuild},
      options={"build": {"build_base": str(WORK)}, "egg_info": {"egg_base": str(WORK)}})
