#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <system_error>

#include "app/convert/convert_command.h"

namespace {

// The summary is the command's result: when it cannot be written, the command failed.
int checkStandardOutput(int status) {
  errno = 0;
  std::cout.flush();
  if (std::cout.good() && std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
    return status;
  }
  const int error = errno != 0 ? errno : EIO;
  std::cerr << "vantrel-convert: cannot write standard output: "
            << std::generic_category().message(error) << "\n";
  return vantrel::kConvertFailed;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto options = vantrel::parseConvertArguments(args, std::cerr);
  if (!options) {
    return vantrel::kConvertUsage;
  }
  // Progress is for a person watching; a log or a pipe gets the results alone.
  const vantrel::ProgressDisplay progress{::isatty(STDERR_FILENO) == 1 ? &std::cerr : nullptr};
  return checkStandardOutput(
      vantrel::runConvert(*options, vantrel::diskFileSystem(), std::cout, std::cerr, progress));
}
