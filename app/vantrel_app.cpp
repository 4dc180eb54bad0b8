#include "app/vantrel_app.h"

#include <QApplication>

#include "app/qt/app_icon.h"
#include "app/qt/qt_dialog_window.h"
#include "app/vantrel_dlg.h"

namespace vantrel {

CVantrelApp theApp;

int CVantrelApp::InitInstance(const char* programPath) {
  // The program reads no command line: Qt sees the program's path alone.
  int argc = 1;
  char* argv[] = {const_cast<char*>(programPath), nullptr};
  QApplication application(argc, argv);
  QApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
  QApplication::setWindowIcon(applicationIcon());
  QtDialogWindow window(conversionDialogTemplate());
  CVantrelDlg dialog(window, diskFileSystem());
  window.setEvents(&dialog);
  dialog.OnInitDialog();
  // However the dialog ended, the program ends with it.
  window.exec();
  return 0;
}

}  // namespace vantrel
