#include "app/convert/program.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <new>
#include <system_error>

#include "app/convert/convert_command.h"

namespace vantrel {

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
  return kConvertFailed;
}

}  // namespace

int runConvertProgram(const std::vector<std::string>& args, std::ostream* terminal) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  const auto options = parseConvertArguments(views, std::cerr);
  if (!options) {
    return kConvertUsage;
  }
  const ProgressDisplay progress{terminal};
  try {
    return checkStandardOutput(
        runConvert(*options, diskFileSystem(), std::cout, std::cerr, progress));
  } catch (const std::bad_alloc&) {
  } catch (const std::system_error&) {
  }
  // Each conversion reports its own; this is memory for the work around them.
  std::cerr << "vantrel-convert: not enough memory\n";
  return kConvertFailed;
}

}  // namespace vantrel
