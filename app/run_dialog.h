// The run of `vantrel [FILE]` that every window shares: the arguments checked, the dialog on
// the disk's files, FILE opened at start as Open would, then the window's own loop.
#pragma once

#include <iostream>

#include "app/vantrel_dlg.h"

namespace vantrel {

// Whether the arguments are `vantrel [FILE]`; when not, says so on standard error.
inline bool argumentsFit(int argc) {
  if (argc > 2) {
    std::cerr << "usage: vantrel [FILE]\n";
    return false;
  }
  return true;
}

// Returns once the dialog has closed, however it ended.
template <typename Window>
void runConversionDialog(Window& window, int argc, char** argv) {
  CVantrelDlg dialog(window, diskFileSystem());
  window.setEvents(&dialog);
  dialog.OnInitDialog();
  if (argc == 2) {
    dialog.OpenFile(argv[1]);
  }
  window.exec();
}

}  // namespace vantrel
