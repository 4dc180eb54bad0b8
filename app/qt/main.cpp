/*
 * Prepares the process before the application object gets the command line.
 */
#include "app/vantrel_app.h"
#include "files/file_system.h"

int main(int argc, char** argv) {
  vantrel::prepareProcess();
  return vantrel::theApp.InitInstance(argc, argv);
}
