#include "app/vantrel_app.h"

#include <QApplication>
#include <iostream>

#include "app/qt/app_icon.h"
#include "app/qt/qt_dialog_window.h"
#include "app/vantrel_dlg.h"

namespace vantrel {

CVantrelApp theApp;

int CVantrelApp::InitInstance(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: vantrel [FILE]\n";
    return 2;
  }
  // Qt sees the program's path alone: the argument is a file to open, whatever it looks like.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication application(qtArgc, qtArgv);
  QApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
  QApplication::setWindowIcon(applicationIcon());
  QtDialogWindow window(conversionDialogTemplate());
  CVantrelDlg dialog(window, diskFileSystem());
  window.setEvents(&dialog);
  dialog.OnInitDialog();
  if (argc == 2) {
    dialog.OpenFile(argv[1]);
  }
  // However the dialog ended, the program ends with it.
  window.exec();
  return 0;
}

}  // namespace vantrel
