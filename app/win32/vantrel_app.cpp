#include "app/vantrel_app.h"

#include <exception>
#include <iostream>

#include "app/vantrel_dlg.h"
#include "app/win32/win32_dialog_window.h"

namespace vantrel {

CVantrelApp theApp;

int CVantrelApp::InitInstance(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: vantrel [FILE]\n";
    return 2;
  }
  const Win32Session session;
  try {
    Win32DialogWindow window(conversionDialogTemplate());
    CVantrelDlg dialog(window, diskFileSystem());
    window.setEvents(&dialog);
    dialog.OnInitDialog();
    if (argc == 2) {
      dialog.OpenFile(argv[1]);
    }
    // However the dialog ended, the program ends with it.
    window.exec();
  } catch (const std::runtime_error& failure) {
    std::cerr << "vantrel: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace vantrel
