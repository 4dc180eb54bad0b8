#include "app/vantrel_app.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/qt/app_icon.h"
#include "app/qt/qt_dialog_window.h"
#include "app/run_dialog.h"

namespace vantrel {

CVantrelApp theApp;

namespace {

constexpr int kNoDisplay = 1;
constexpr char kNoDisplayMessage[] = "vantrel: no display to show the window on";

// Qt ends a program that finds no display with several lines about reinstalling it; the user
// gets one line about the display instead. Qt's other messages while it starts are about the
// same failure.
void reportStartFailure(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type == QtFatalMsg) {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && display[0] != '\0') {
      std::fprintf(stderr, "%s (DISPLAY is %s)\n", kNoDisplayMessage, display);
    } else {
      std::fprintf(stderr, "%s (DISPLAY is not set)\n", kNoDisplayMessage);
    }
    std::_Exit(kNoDisplay);
  }
}

}  // namespace

int CVantrelApp::InitInstance(int argc, char** argv) {
  if (const std::optional<int> status =
          answerWithoutWindow(argc, argv, VANTREL_VERSION, std::cout, std::cerr)) {
    return *status;
  }
  // Qt sees the program's path alone: the argument is a file to open, whatever it looks like.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  const QtMessageHandler standardHandler = qInstallMessageHandler(reportStartFailure);
  QApplication application(qtArgc, qtArgv);
  qInstallMessageHandler(standardHandler);
  QApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
  QApplication::setWindowIcon(applicationIcon());
  QtDialogWindow window(conversionDialogTemplate());
  runConversionDialog(window, argc, argv);
  return 0;
}

}  // namespace vantrel
