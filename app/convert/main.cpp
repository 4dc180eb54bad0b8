#include <iostream>

#include "app/convert/convert_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto options = vantrel::parseConvertArguments(args, std::cerr);
  if (!options) {
    return vantrel::kConvertUsage;
  }
  return vantrel::runConvert(*options, vantrel::diskFileSystem(), std::cout, std::cerr);
}
