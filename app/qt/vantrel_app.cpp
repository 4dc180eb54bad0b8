#include "app/vantrel_app.h"

#include <QApplication>

#include "app/qt/app_icon.h"
#include "app/qt/qt_dialog_window.h"
#include "app/run_dialog.h"

namespace vantrel {

CVantrelApp theApp;

int CVantrelApp::InitInstance(int argc, char** argv) {
  if (!argumentsFit(argc)) {
    return 2;
  }
  // Qt sees the program's path alone: the argument is a file to open, whatever it looks like.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication application(qtArgc, qtArgv);
  QApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
  QApplication::setWindowIcon(applicationIcon());
  QtDialogWindow window(conversionDialogTemplate());
  runConversionDialog(window, argc, argv);
  return 0;
}

}  // namespace vantrel
