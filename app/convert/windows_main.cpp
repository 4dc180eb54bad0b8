// The arguments come as UTF-16 and are passed on as UTF-8; a console shows the program's UTF-8
// text as it is, and gets back its own settings when the program ends.
#include <windows.h>

#include <iostream>

#include "app/convert/program.h"
#include "app/convert/windows_arguments.h"
#include "files/file_system.h"
#include "files/windows/system_text.h"

namespace {

class ConsoleSettings {
 public:
  ConsoleSettings() {
    if (codePage_ != 0) {
      ::SetConsoleOutputCP(CP_UTF8);
    }
    // The progress line is drawn over itself with terminal escapes, which a console follows
    // only when asked to; where it cannot be asked there is no progress.
    if (::GetConsoleMode(errors_, &errorsMode_)) {
      progressShown_ =
          ::SetConsoleMode(errors_, errorsMode_ | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    }
  }
  ~ConsoleSettings() {
    if (codePage_ != 0) {
      ::SetConsoleOutputCP(codePage_);
    }
    if (progressShown_) {
      ::SetConsoleMode(errors_, errorsMode_);
    }
  }
  ConsoleSettings(const ConsoleSettings&) = delete;
  ConsoleSettings& operator=(const ConsoleSettings&) = delete;

  // Standard error is a console that follows the escapes: a person watches it.
  bool progressShown() const { return progressShown_; }

 private:
  // 0 when the program has no console.
  const UINT codePage_ = ::GetConsoleOutputCP();
  const HANDLE errors_ = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD errorsMode_ = 0;
  bool progressShown_ = false;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  vantrel::prepareProcess();
  const ConsoleSettings console;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    args.push_back(vantrel::narrowed(argv[i]));
  }
  return vantrel::runConvertProgram(vantrel::windowsArguments(args),
                                    console.progressShown() ? &std::cerr : nullptr);
}
