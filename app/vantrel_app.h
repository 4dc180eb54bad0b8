// The application: it runs the conversion dialog modally and ends when the dialog closes.
#pragma once

namespace vantrel {

class CVantrelApp {
 public:
  // Runs `vantrel [FILE]`, which opens FILE at start as Open would; returns the program's exit
  // status once the dialog has closed.
  int InitInstance(int argc, char** argv);
};

extern CVantrelApp theApp;

}  // namespace vantrel
