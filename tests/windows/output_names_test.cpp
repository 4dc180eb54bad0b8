// Where vantrel-convert puts its files when the paths are written as Windows writes them.
#include <gtest/gtest.h>

#include <sstream>

#include "app/convert/convert_command.h"

namespace vantrel {
namespace {

TEST(WindowsOutputNames, FoldersEndAtBackslashesAndDrives) {
  std::ostringstream err;
  const struct {
    std::vector<std::string_view> args;
    std::string_view input;
    std::string output;
  } cases[] = {
      {{"C:\\dir.v2\\raw"}, "C:\\dir.v2\\raw", "C:\\dir.v2\\raw.c3d"},
      {{"-o", "out", "C:\\rec\\in.tmot", "b.bin"}, "C:\\rec\\in.tmot", "out/in.c3d"},
      {{"-o", "out\\", "C:\\rec\\in.tmot", "b.bin"}, "C:\\rec\\in.tmot", "out\\in.c3d"},
      // A drive alone is its current folder.
      {{"-o", "D:", "C:in.tmot", "b.bin"}, "C:in.tmot", "D:in.c3d"},
  };
  for (const auto& c : cases) {
    const std::optional<ConvertOptions> options = parseConvertArguments(c.args, err);
    ASSERT_TRUE(options) << err.str();
    EXPECT_EQ(outputFor(*options, c.input), c.output);
  }
}

}  // namespace
}  // namespace vantrel
