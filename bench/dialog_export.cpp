// vantrel-dialog-export INPUT OUTPUT: opens a .tmot recording and exports it as the window's
// Export does, through the dialog's logic and a window held in memory, so that the bench can
// time and measure it next to vantrel-convert.
#include <iostream>
#include <string_view>

#include "app/vantrel_dlg.h"
#include "tests/dialog/fakes.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vantrel-dialog-export INPUT OUTPUT\n";
    return 2;
  }
  vantrel::test::FakeWindow window;
  vantrel::CVantrelDlg dialog(window, vantrel::diskFileSystem());
  dialog.OnInitDialog();
  window.openAnswers.push_back(argv[1]);
  dialog.OnOpen();
  window.saveAnswers.push_back(argv[2]);
  dialog.OnExport();
  const std::string& prompt = window.at(IDC_PROMPT).text;
  if (!std::string_view(prompt).starts_with("Saved ")) {
    std::cerr << "vantrel-dialog-export: " << prompt << "\n";
    return 1;
  }
  return 0;
}
