// vantrel-convert.exe's arguments as cmd.exe and PowerShell hand them over: wildcards unexpanded,
// and "/?" for the help.
#include "app/convert/windows_arguments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/convert/convert_command.h"
#include "tests/scratch_folder.h"

namespace vantrel {
namespace {

using Args = std::vector<std::string>;

class WindowsArguments : public test::ScratchFolder {
 protected:
  WindowsArguments() {
    for (const char* name :
         {"trial10.tmot", "Trial01.tmot", "trial02.tmot", "other.bin", "-odd.tmot"}) {
      put(name, {1});
    }
    std::filesystem::create_directories(dir / "trials.d");
  }
};

// Matches come in name order, as Windows compares names, with the pattern's folder; a pattern
// that matches nothing stays, to fail with its reason.
TEST_F(WindowsArguments, WildcardsBecomeTheNamesTheyMatch) {
  const std::string folder = dir.string() + "\\";
  const std::pair<Args, Args> cases[] = {
      {{"-o", "out", folder + "trial*.tmot"},
       {"-o", "out", folder + "Trial01.tmot", folder + "trial02.tmot", folder + "trial10.tmot"}},
      {{folder + "trial0?.tmot", folder + "*.bin"},
       {folder + "Trial01.tmot", folder + "trial02.tmot", folder + "other.bin"}},
      {{folder + "trials*"}, {folder + "trials.d"}},
      {{folder + "*.c3d", folder + "trial?.tmot"}, {folder + "*.c3d", folder + "trial?.tmot"}},
      {{"/?"}, {"--help"}},
      {{folder + "other.bin"}, {folder + "other.bin"}},
  };
  for (const auto& [typed, expected] : cases) {
    EXPECT_EQ(windowsArguments(typed), expected) << typed.front();
  }
}

// After --, a match that looks like an option is still an input.
TEST_F(WindowsArguments, DoubleDashStillEndsTheOptions) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const Args args = windowsArguments({"--", "-odd*.tmot"});
  std::filesystem::current_path(before);
  EXPECT_EQ(args, (Args{"--", "-odd.tmot"}));
  std::ostringstream err;
  const std::optional<ConvertOptions> options =
      parseConvertArguments({args.begin(), args.end()}, err);
  ASSERT_TRUE(options) << err.str();
  EXPECT_EQ(options->inputs, (std::vector<std::string>{"-odd.tmot"}));
  EXPECT_EQ(options->action, ConvertAction::Convert);
}

}  // namespace
}  // namespace vantrel
