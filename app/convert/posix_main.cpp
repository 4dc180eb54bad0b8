#include <unistd.h>

#include <iostream>

#include "app/convert/program.h"
#include "files/file_system.h"

int main(int argc, char** argv) {
  vantrel::prepareProcess();
  // Progress is for a person watching; a log or a pipe gets the results alone.
  const bool watched = ::isatty(STDERR_FILENO) == 1;
  return vantrel::runConvertProgram({argv + 1, argv + argc}, watched ? &std::cerr : nullptr);
}
