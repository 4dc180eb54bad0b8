#include "app/vantrel_app.h"

#include <windows.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/run_dialog.h"
#include "app/win32/wide_text.h"
#include "app/win32/win32_dialog_window.h"

namespace vantrel {

CVantrelApp theApp;

namespace {

// A program of the Windows subsystem has no console for what it says before its window opens or
// instead of it, so it says it in a message box. Set, this variable sends the text to standard
// output and standard error instead, as on Linux: the tests run the program under Wine, where a
// message box would wait for a click that nobody gives.
constexpr char kTextToStandardStreams[] = "VANTREL_NO_MESSAGE_BOX";

bool textToStandardStreams() {
  const char* value = std::getenv(kTextToStandardStreams);
  return value != nullptr && value[0] != '\0';
}

void show(const std::string& text, UINT icon) {
  std::string shown = text;
  while (!shown.empty() && shown.back() == '\n') {
    shown.pop_back();
  }
  ::MessageBoxW(nullptr, wide(shown).c_str(), kMessageCaption, MB_OK | MB_SETFOREGROUND | icon);
}

// Says `said` (an answer) and `failed` (a reason) where the user sees them.
void tell(const std::string& said, const std::string& failed) {
  if (textToStandardStreams()) {
    std::cout << said << std::flush;
    std::cerr << failed << std::flush;
    return;
  }
  if (!said.empty()) {
    show(said, MB_ICONINFORMATION);
  }
  if (!failed.empty()) {
    show(failed, MB_ICONERROR);
  }
}

}  // namespace

int CVantrelApp::InitInstance(int argc, char** argv) {
  std::ostringstream said;
  std::ostringstream failed;
  if (const std::optional<int> status =
          answerWithoutWindow(argc, argv, VANTREL_VERSION, said, failed)) {
    tell(said.str(), failed.str());
    return *status;
  }
  const Win32Session session;
  try {
    Win32DialogWindow window(conversionDialogTemplate());
    runConversionDialog(window, argc, argv);
  } catch (const std::runtime_error& failure) {
    tell("", std::string("vantrel: ") + failure.what() + '\n');
    return 1;
  }
  return 0;
}

}  // namespace vantrel
