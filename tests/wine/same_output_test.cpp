// vantrel-convert.exe under Wine against the Linux build's vantrel-convert: the same
// recordings give the same C3D files and pictures, byte for byte, whatever the folder's name
// and wherever the file goes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "tests/scratch_folder.h"
#include "tests/varied_recordings.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kWineEnvironment = "WINEDEBUG=-all LC_ALL=C.UTF-8 ";

std::string quoted(const std::string& arg) {
  std::string text = "'";
  for (char c : arg) {
    text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return text + "'";
}

// The path as a Windows program names it: Wine's drive Z: is the Linux root.
std::string onDriveZ(const fs::path& path) {
  std::string text = "Z:" + path.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

class SameOutput : public test::ScratchFolder {
 protected:
  SameOutput() {
    fs::create_directory(dir / "linux");
    fs::create_directory(dir / "windows");
  }

  // Runs one build's program on `args`, each path in them given relative to that build's
  // folder; standard output goes to `standardOutput` there. Returns the exit status.
  int convert(bool windows, const std::vector<std::string>& args,
              const std::string& standardOutput = "stdout.txt") const {
    const fs::path folder = dir / (windows ? "windows" : "linux");
    std::string command = "cd " + quoted(folder.string()) + " && ";
    // Wine reads the arguments in the locale's character set.
    command += windows ? std::string(kWineEnvironment) + quoted(VANTREL_WINE) + " " +
                             quoted(VANTREL_WINDOWS_CONVERT_PATH)
                       : quoted(VANTREL_CONVERT_PATH);
    for (const std::string& arg : args) {
      command += " " + quoted(arg);
    }
    command += " > " + quoted(standardOutput) + " 2> stderr.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Both builds convert the same files the same way and both succeed.
  void convertOnBoth(const std::vector<std::string>& args) const {
    EXPECT_EQ(convert(false, args), 0) << contentText("linux/stderr.txt");
    EXPECT_EQ(convert(true, args), 0) << contentText("windows/stderr.txt");
  }

  void putOnBoth(const std::string& name, const Bytes& bytes) const {
    put("linux/" + name, bytes);
    put("windows/" + name, bytes);
  }

  std::string contentText(const std::string& name) const {
    const Bytes bytes = contentOf(name);
    return std::string(bytes.begin(), bytes.end());
  }

  void expectSameFile(const std::string& name) const {
    const Bytes linux = contentOf("linux/" + name);
    EXPECT_FALSE(linux.empty()) << name;
    EXPECT_TRUE(linux == contentOf("windows/" + name)) << name << " differs";
  }
};

Bytes sample(const std::string& name) {
  return test::readFile(fs::path(VANTREL_SAMPLES_DIR) / name);
}

TEST_F(SameOutput, TheBundledSamples) {
  putOnBoth("walk.tmot", sample("walk.tmot"));
  putOnBoth("reach.bin", sample("reach.bin"));
  convertOnBoth({"--plot", "walk.svg", "walk.tmot"});
  convertOnBoth({"--tracker", "Orvanta", "--rate", "120", "reach.bin", "-o", "reach.c3d"});
  for (const std::string name : {"walk.c3d", "walk.svg", "reach.c3d"}) {
    expectSameFile(name);
  }
}

struct Recording {
  const char* name;
  std::uint8_t tracker;
  std::vector<OutputItemCode> items;
  int sensors;
  int frames;
  float angleAmplitude;
};

// Every kind of orientation, character and hub trackers, and files long enough to be written
// in pieces and to need more than 16-bit frame counts; all converted at once.
TEST_F(SameOutput, ATableOfRecordingsConvertedTogether) {
  const Recording recordings[] = {
      {"euler-degrees", kOrvanta, {ODATA_POS, ODATA_ORI, ODATA_STYLUS}, 3, 400, 180},
      {"euler-radians", kOrvanta, {ODATA_POS, ODATA_ORI_EP}, 2, 300, 3},
      {"quaternion", kOrvanta, {ODATA_POS, ODATA_QTRN, ODATA_EXTSYNC}, 4, 300, 1},
      {"direction-cosines", kOrvanta, {ODATA_POS, ODATA_DIRCOS, ODATA_FRAMECOUNT}, 16, 200, 1},
      {"no-position", kTallowmir, {ODATA_QTRN}, 4, 120, 1},
      {"characters", kWendrix, {ODATA_POS, ODATA_ORI, ODATA_WX_STYLUS}, 4, 250, 120},
      {"hub", kHubTracker, {ODATA_POS, ODATA_QTRN}, 0, 200, 0},
      {"in-pieces", kOrvanta, {ODATA_POS, ODATA_QTRN, ODATA_STYLUS}, 16, 9000, 1},
      {"long", kOrvanta, {ODATA_POS}, 1, 70000, 0},
  };
  std::vector<std::string> args = {"-j", "2", "-o", "c3d", "--plot", "svg"};
  for (const Recording& r : recordings) {
    const RecordingWriter writer = r.tracker == kHubTracker
                                       ? test::hubFrames(r.items, r.frames)
                                       : test::frames(static_cast<TrackerCode>(r.tracker), r.items,
                                                      r.sensors, r.frames, r.angleAmplitude);
    putOnBoth(
        std::string(r.name) + ".tmot",
        wrapTmot({.tracker = r.tracker, .items = r.items, .rateSelector = 3}, writer.stream()));
    args.push_back(std::string(r.name) + ".tmot");
  }
  convertOnBoth(args);
  for (const Recording& r : recordings) {
    expectSameFile("c3d/" + std::string(r.name) + ".c3d");
    expectSameFile("svg/" + std::string(r.name) + ".svg");
  }
}

// Euler angles far beyond a turn, as recordings with rubbish in their angle fields hold, and
// the values that no angle should be: each C library reduces huge angles its own way, and
// rounds some ordinary ones otherwise too, so the program must not leave them to it.
TEST_F(SameOutput, EulerAnglesOfAnySizeInDegreesAndRadians) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  constexpr float kLargest = std::numeric_limits<float>::max();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float named[] = {1e3f,   1e6f,   1e10f,     1e20f,     kLargest,   -1e3f, -1e6f,
                         -1e10f, -1e20f, -kLargest, kInfinity, -kInfinity, kNaN};
  RecordingWriter writer(kOrvanta, {ODATA_POS, ODATA_ORI});
  auto record = [&writer](float azimuth, float elevation, float roll) {
    writer.record(test::withAngles(test::at(1, 10, -20, 30), azimuth, elevation, roll));
  };
  // Each in every place beside ordinary angles, so that one value at a time is not finite.
  for (const float angle : named) {
    record(angle, 20, -30);
    record(40, angle, 50);
    record(-60, 70, angle);
  }
  // Then every magnitude a float has, each sign, with scattered mantissas.
  std::uint32_t scatter = 12345;
  for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
    float angles[3];
    for (float& angle : angles) {
      scatter = scatter * 1103515245u + 12345u;
      angle = std::bit_cast<float>((scatter & 0x807fffffu) | exponent << 23);
    }
    record(angles[0], angles[1], angles[2]);
  }
  putOnBoth("angles.tmot",
            wrapTmot({.tracker = kOrvanta, .items = {ODATA_POS, ODATA_ORI}, .rateSelector = 3},
                     writer.stream()));
  convertOnBoth({"--degrees", "-o", "degrees.c3d", "angles.tmot"});
  convertOnBoth({"--radians", "-o", "radians.c3d", "angles.tmot"});
  expectSameFile("degrees.c3d");
  expectSameFile("radians.c3d");
}

// The arguments reach the program as UTF-8, and standard output takes the file's bytes as they
// are, with no line end translated.
TEST_F(SameOutput, StandardOutputAndAFolderNamedInAnyScript) {
  const std::string folder = "Messung ü 日本 Ελλάδα";
  fs::create_directory(dir / "linux" / folder);
  fs::create_directory(dir / "windows" / folder);
  putOnBoth(folder + "/walk.tmot", sample("walk.tmot"));
  EXPECT_EQ(convert(false, {folder + "/walk.tmot"}), 0) << contentText("linux/stderr.txt");
  EXPECT_EQ(convert(true, {onDriveZ(dir / "windows" / folder / "walk.tmot")}), 0)
      << contentText("windows/stderr.txt");
  expectSameFile(folder + "/walk.c3d");
  const std::string written = "written: " + onDriveZ(dir / "windows" / folder / "walk.c3d");
  EXPECT_NE(contentText("windows/stdout.txt").find(written), std::string::npos)
      << contentText("windows/stdout.txt");

  EXPECT_EQ(convert(true, {"-o", "-", folder + "\\walk.tmot"}, "piped.c3d"), 0)
      << contentText("windows/stderr.txt");
  EXPECT_TRUE(contentOf("windows/piped.c3d") == contentOf("linux/" + folder + "/walk.c3d"));
}

TEST_F(SameOutput, FailuresExitAsOnLinuxAndSayWhy) {
  EXPECT_EQ(convert(true, {"missing.tmot"}), 1);
  EXPECT_TRUE(contentText("windows/stderr.txt")
                  .starts_with("vantrel-convert: cannot read 'missing.tmot': "))
      << contentText("windows/stderr.txt");
  EXPECT_EQ(convert(true, {"--tracker"}), 2);
  // The same file, spelled otherwise.
  putOnBoth("walk.tmot", sample("walk.tmot"));
  EXPECT_EQ(convert(true, {"-o", "WALK.TMOT", "walk.tmot"}), 1);
  EXPECT_NE(contentText("windows/stderr.txt").find("is the input itself"), std::string::npos)
      << contentText("windows/stderr.txt");
  EXPECT_TRUE(contentOf("windows/walk.tmot") == sample("walk.tmot"));
}

}  // namespace
}  // namespace vantrel
