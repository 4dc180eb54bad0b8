// The application: it runs the conversion dialog modally and ends when the dialog closes.
#pragma once

namespace vantrel {

class CVantrelApp {
 public:
  // Returns the program's exit status once the dialog has closed.
  int InitInstance(const char* programPath);
};

extern CVantrelApp theApp;

}  // namespace vantrel
