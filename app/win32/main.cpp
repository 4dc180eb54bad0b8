// The arguments come as UTF-16 and go on as UTF-8, as the program holds all its text.
#include <stdlib.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/vantrel_app.h"
#include "files/windows/system_text.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::vector<std::string> arguments;
  for (int i = 0; i < __argc; ++i) {
    arguments.push_back(vantrel::narrowed(__wargv[i]));
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  return vantrel::theApp.InitInstance(__argc, argv.data());
}
