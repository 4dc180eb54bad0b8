// vantrel-dialog-batch FOLDER INPUT...: converts the recordings into the folder as the window's
// Convert Several does, through the dialog's logic and a window held in memory, so that the
// bench can time it next to vantrel-convert -j 2.
#include <iostream>
#include <string_view>

#include "app/vantrel_dlg.h"
#include "tests/dialog/fakes.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: vantrel-dialog-batch FOLDER INPUT...\n";
    return 2;
  }
  vantrel::test::FakeWindow window;
  vantrel::CVantrelDlg dialog(window, vantrel::diskFileSystem());
  dialog.OnInitDialog();
  window.openSeveralAnswers.push_back({argv + 2, argv + argc});
  window.folderAnswers.push_back(argv[1]);
  // Files of an earlier run are replaced, as vantrel-convert replaces them.
  window.confirmAnswer = true;
  dialog.OnConvertSeveral();
  const std::string converted = "Converted " + std::to_string(argc - 2) + " of ";
  if (window.reports.size() != 1 ||
      !std::string_view(window.reports.front().summary).starts_with(converted)) {
    std::cerr << "vantrel-dialog-batch: " << window.at(IDC_PROMPT).text << "\n";
    return 1;
  }
  return 0;
}
