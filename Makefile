# Vantrel: `make run` builds and starts the window, `make test` builds and runs every test.
JOBS ?= $(shell nproc)
TEST_DIR := build/test
CHECK_DIR := build/check
RELEASE_DIR := build/release
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
BENCH_DIR := build/bench
BENCH_ARGS ?=
PACKAGE_DIR := build/package
WINDOWS_DIR := build/windows
WINDOWS_TEST_DIR := build/windows-test
WINDOWS_TOOLCHAIN := $(CURDIR)/cmake/mingw-w64.cmake
PREFIX ?= /usr/local
PYTHON_DIR := build/python
WHEEL_DIR := build/wheel
# Debian's own Python, which Debian's python3-numpy and python3-pytest belong to.
PYTHON ?= /usr/bin/python3

.PHONY: all deps build windows windows-installer test check format-check picture icon samples fuzz bench run install package package-check python python-test wheel wheel-test clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# Cross-builds the programs for 64-bit Windows: build/windows/vantrel.exe and
# build/windows/vantrel-convert.exe.
windows: deps
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=$(WINDOWS_TOOLCHAIN) \
		-DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF -DVANTREL_WINDOW=ON -DVANTREL_WERROR=ON
	cmake --build $(WINDOWS_DIR) -j $(JOBS)

# The Windows installer and the portable zip beside it, made on Linux with msitools:
# build/windows/vantrel-VERSION-x64.msi and build/windows/vantrel-VERSION-x64.zip.
windows-installer: windows
	cmake --build $(WINDOWS_DIR) -j $(JOBS) --target installer

# The Windows build of the tests and programs, in a tree of its own, runs under Wine among the
# Linux build's tests; the Python module is built first, for the fault sweep of its convert().
test: deps
	cmake -S . -B $(WINDOWS_TEST_DIR) -DCMAKE_TOOLCHAIN_FILE=$(WINDOWS_TOOLCHAIN) \
		-DCMAKE_BUILD_TYPE=Release -DVANTREL_WINDOW=ON -DVANTREL_WERROR=ON
	cmake --build $(WINDOWS_TEST_DIR) -j $(JOBS)
	$(MAKE) python
	# The Python tree is the Release build with warnings as errors: every target of it builds,
	# so that no warning the optimiser finds goes unseen.
	cmake --build $(PYTHON_DIR) -j $(JOBS)
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DVANTREL_SANITIZE=ON -DVANTREL_WINDOW=ON \
		-DVANTREL_WERROR=ON -DVANTREL_WINDOWS_TESTS=$(CURDIR)/$(WINDOWS_TEST_DIR) \
		-DVANTREL_PYTHON_MODULE_DIR=$(CURDIR)/$(PYTHON_DIR)/python -DVANTREL_PYTHON_EXECUTABLE=$(PYTHON)
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	$(MAKE) python-test wheel-test

# The Python module, `import vantrel`: build/python/python/vantrel.*.so. The core is built again
# there, as position-independent code without the sanitizers, which Python cannot load.
python: deps
	cmake -S . -B $(PYTHON_DIR) -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=ON -DVANTREL_WINDOW=OFF \
		-DVANTREL_MANUAL=OFF -DVANTREL_PYTHON=ON -DVANTREL_WERROR=ON -DPython3_EXECUTABLE=$(PYTHON)
	cmake --build $(PYTHON_DIR) -j $(JOBS) --target vantrel_python

python-test: python
	cd python && PYTHONPATH=$(CURDIR)/$(PYTHON_DIR)/python $(PYTHON) -m pytest -q -p no:cacheprovider tests

# The module as a wheel, which pip installs: build/wheel/vantrel-VERSION-*.whl, made by Debian's
# python3-build without isolation from the module that make python builds.
wheel: python
	rm -rf $(WHEEL_DIR)
	VANTREL_BUILD_DIR=$(CURDIR)/$(PYTHON_DIR) $(PYTHON) -m build --no-isolation --wheel \
		--outdir $(WHEEL_DIR) python

# The wheel installed into a fresh virtual environment, and the tests run against it there.
wheel-test: wheel
	scripts/test-wheel $(PYTHON) $(WHEEL_DIR)

# The quick loop for everyday edits: the core, command-line and dialog-logic tests, without Qt,
# Wine, the Windows cross-build, the sanitizers or the system-call fault sweep; LABEL=core or
# LABEL=dialog runs one label alone. make test stays everything, and is what CI runs.
check: deps
	cmake -S . -B $(CHECK_DIR) -DCMAKE_BUILD_TYPE=Debug -DVANTREL_WINDOW=OFF -DVANTREL_WERROR=ON
	cmake --build $(CHECK_DIR) -j $(JOBS)
	cd $(CHECK_DIR) && ctest --output-on-failure -j $(JOBS) -LE fault-sweep $(if $(LABEL),-L $(LABEL))

# Fails when any C++ source is not as clang-format lays it out.
format-check: deps
	@scripts/check-format

# Runs each fuzz target for FUZZ_SECONDS seconds.
fuzz: deps
	cmake -S fuzz -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	fuzz/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS)

# Times the conversion in a Release build and prints every median as a ratio to memcpy, fwrite
# and plain I/O measured in the same run. BENCH_ARGS passes flags on, such as
# BENCH_ARGS="--max-frames=10000 --no-hour" for a quick run.
bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DVANTREL_BENCH=ON -DVANTREL_TESTS=OFF -DVANTREL_WINDOW=OFF
	cmake --build $(BENCH_DIR) -j $(JOBS) --target vantrel-bench
	cd $(BENCH_DIR) && bench/vantrel-bench $(BENCH_ARGS)

# Renders the window, with the bundled walk.tmot opened, on Linux and under Wine, the trajectory
# picture of walk.tmot and its plot from Python to the pictures that the README and docs/ show.
picture: build windows
	@scripts/install-deps imagemagick xdotool
	QT_QPA_PLATFORM=offscreen $(RELEASE_DIR)/app/vantrel-picture docs/vantrel-window.png samples/walk.tmot
	scripts/render-windows-window $(WINDOWS_DIR)/vantrel.exe docs/vantrel-window-windows.png samples/walk.tmot
	$(RELEASE_DIR)/app/vantrel-convert --plot docs/walk-trajectory.svg -o build/sample.c3d samples/walk.tmot
	$(MAKE) python
	@scripts/install-deps python3-matplotlib
	PYTHONPATH=$(PYTHON_DIR)/python $(PYTHON) python/examples/plot_recording.py samples/walk.tmot docs/walk-python.png

# Draws the Windows program's icon file anew with the code that draws the Linux icon.
icon: build
	$(RELEASE_DIR)/app/vantrel-icons --ico app/win32/vantrel.ico

# Writes the bundled sample recordings anew.
samples: build
	$(RELEASE_DIR)/app/vantrel-make-sample samples

run: build
	@scripts/run-vantrel $(RELEASE_DIR)

# Installs both programs, the icon, the menu entry, the .tmot file type and the Python module under
# PREFIX (the module where Debian's python3 looks under it), then
# refreshes the desktop's caches so that a double-click on a recording opens it in Vantrel.
install: build python
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)
	install -D -m 644 -t "$$($(PYTHON) scripts/python-module-dir $(PREFIX))" $(PYTHON_DIR)/python/vantrel.*.so
	install -D -m 644 $(PYTHON_DIR)/python/vantrel.pyi \
		"$$($(PYTHON) scripts/python-module-dir $(PREFIX))/vantrel-stubs/__init__.pyi"
	@scripts/refresh-desktop $(PREFIX)

# Builds build/vantrel_VERSION_ARCH.deb: apt install ./build/vantrel_*.deb installs it, with the
# Python module for Debian's python3. The programs and the module are built with Debian's
# hardening flags, as Debian's own packages are.
BUILD_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package: deps
	@scripts/install-deps dpkg-dev file
	cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF -DVANTREL_WINDOW=ON \
		-DVANTREL_PYTHON=ON -DPython3_EXECUTABLE=$(PYTHON) \
		-DVANTREL_PYTHON_INSTALL_DIR=lib/python3/dist-packages \
		-DCMAKE_CXX_FLAGS="$$($(BUILD_FLAGS) CPPFLAGS) $$($(BUILD_FLAGS) CXXFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$$($(BUILD_FLAGS) LDFLAGS)" \
		-DCMAKE_MODULE_LINKER_FLAGS="$$($(BUILD_FLAGS) LDFLAGS)"
	cmake --build $(PACKAGE_DIR) -j $(JOBS)
	rm -f $(PACKAGE_DIR)/vantrel_*.deb
	cd $(PACKAGE_DIR) && cpack
	cp $(PACKAGE_DIR)/vantrel_*.deb build/

# Builds the package and fails when lintian finds an error or a warning in it (its notes are
# printed), or
# when the package, unpacked into a scratch root, does not give what its getting-started text
# shows: the command lines on the samples, and import vantrel with Debian's python3.
package-check: package
	@scripts/install-deps lintian
	lintian --fail-on error,warning $(PACKAGE_DIR)/vantrel_*.deb
	tests/installer/check-debian-package $(PACKAGE_DIR)/vantrel_*.deb $(PYTHON)

clean:
	rm -rf build
