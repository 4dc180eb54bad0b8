// Renders the conversion dialog to a PNG: as it stands at start, or after opening a recording.
#include <QApplication>
#include <QPixmap>
#include <iostream>

#include "app/qt/qt_dialog_window.h"
#include "app/vantrel_dlg.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: vantrel-picture OUTPUT.png [RECORDING]\n";
    return 2;
  }
  QApplication application(argc, argv);
  vantrel::QtDialogWindow window(vantrel::conversionDialogTemplate());
  vantrel::CVantrelDlg dialog(window, vantrel::diskFileSystem());
  window.setEvents(&dialog);
  dialog.OnInitDialog();
  if (argc == 3) {
    dialog.OpenFile(argv[2]);
    while (dialog.busy()) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }
  window.show();
  if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::cerr << "vantrel-picture: cannot write '" << argv[1] << "'\n";
    return 1;
  }
  return 0;
}
