// The run of `vantrel [FILE]` that every window shares: the arguments checked, the dialog on
// the disk's files, FILE opened at start as Open would, then the window's own loop.
#pragma once

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/vantrel_dlg.h"
#include "files/paths.h"

namespace vantrel {

inline constexpr std::string_view kWindowUsage = "usage: vantrel [FILE]\n";
inline constexpr std::string_view kWindowHelp =
    "Opens the Vantrel window, and FILE in it when given: a .tmot recording or a raw record\n"
    "stream (.bin), which Vantrel converts to a C3D file.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "vantrel-convert converts recordings without a window.\n";

// `vantrel --help`, `--version` and wrong arguments end the program before any window opens:
// the status to end with, after saying what was asked for; nothing when the window should open.
// A file whose name begins with '-' opens as ./-name.
inline std::optional<int> answerWithoutWindow(int argc, char** argv, std::string_view version,
                                              std::ostream& out, std::ostream& err) {
  if (argc > 2) {
    err << "vantrel opens one FILE; " << argc - 1
        << " were given: convert several with File > Convert Several, or vantrel-convert\n"
        << kWindowUsage;
    return 2;
  }
  if (argc == 2 && argv[1][0] == '\0') {
    err << "vantrel: the file name is empty\n" << kWindowUsage;
    return 2;
  }
  if (argc < 2 || argv[1][0] != '-') {
    return std::nullopt;
  }
  const std::string_view option = argv[1];
  if (option == "--help" || option == "-h") {
    out << kWindowUsage << kWindowHelp;
    return 0;
  }
  if (option == "--version") {
    out << "vantrel " << version << "\n";
    return 0;
  }
  err << "vantrel: unknown option '" << option << "'\n" << kWindowUsage;
  return 2;
}

// The file named on the command line as a full path: Open remembers its folder for the next
// run, which may start in another folder.
inline std::string fullPathOf(const std::string& path) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(pathOf(path), error);
  return error ? path : utf8Of(full);
}

// Returns once the dialog has closed, however it ended.
template <typename Window>
void runConversionDialog(Window& window, int argc, char** argv) {
  CVantrelDlg dialog(window, diskFileSystem());
  window.setEvents(&dialog);
  dialog.OnInitDialog();
  if (argc == 2) {
    dialog.OpenFile(fullPathOf(argv[1]));
  }
  window.exec();
}

}  // namespace vantrel
