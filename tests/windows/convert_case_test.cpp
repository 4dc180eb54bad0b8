// Windows file systems ignore case: two outputs whose names differ in case alone are one file.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/convert/convert_command.h"
#include "tests/scratch_folder.h"
#include "tests/test_support.h"

namespace vantrel {
namespace {

using test::at;

// Builds a small recording in memory: five frames with two records each, the first varying with
// the frame number from 0 to 4. The same item list goes to the writer and the wrapper, so the
// header describes the stream it precedes.
std::vector<std::uint8_t> recording() {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_QTRN};
  RecordingWriter writer(kOrvanta, items);
  for (int frame = 0; frame < 5; ++frame) {
    writer.record(test::unturned(at(1, static_cast<float>(frame)))).record(test::unturned(at(2)));
  }
  return wrapTmot({.tracker = 0, .items = items, .rateSelector = 3}, writer.stream());
}

class ConvertCase : public test::ScratchFolder {};

TEST_F(ConvertCase, OutputsWhoseNamesDifferInCaseAloneAreOneFile) {
  // The inputs need separate folders: side by side, the second would overwrite the first where
  // case is ignored.
  std::filesystem::create_directories(dir / "a");
  std::filesystem::create_directories(dir / "b");
  put("a/Walk.tmot", recording());
  put("b/walk.tmot", recording());
  std::ostringstream out, err;
  const auto options = parseConvertArguments(
      {"-j", "2", "-o", path("out"), path("a/Walk.tmot"), path("b/walk.tmot")}, err);
  // Must stop the test on failure, since options is dereferenced next.
  ASSERT_TRUE(options) << err.str();
  EXPECT_EQ(runConvert(*options, diskFileSystem(), out, err), kConvertFailed);
  // The later argument is the one refused, and the message names the earlier input that holds the
  // output.
  EXPECT_EQ(err.str(), "vantrel-convert: '" + path("b/walk.tmot") + "' failed: the output '" +
                           path("out") + "/walk.c3d' is also written for '" + path("a/Walk.tmot") +
                           "'\n");
  EXPECT_TRUE(out.str().ends_with("converted 1 of 2 recordings\n")) << out.str();
}

}  // namespace
}  // namespace vantrel
