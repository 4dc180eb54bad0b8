#include "app/vantrel_app.h"

#include <iostream>
#include <stdexcept>

#include "app/run_dialog.h"
#include "app/win32/win32_dialog_window.h"

namespace vantrel {

CVantrelApp theApp;

int CVantrelApp::InitInstance(int argc, char** argv) {
  if (const std::optional<int> status =
          answerWithoutWindow(argc, argv, VANTREL_VERSION, std::cout, std::cerr)) {
    return *status;
  }
  const Win32Session session;
  try {
    Win32DialogWindow window(conversionDialogTemplate());
    runConversionDialog(window, argc, argv);
  } catch (const std::runtime_error& failure) {
    std::cerr << "vantrel: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace vantrel
