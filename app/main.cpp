/*
 * Hands the command line to the application object and returns its result.
 */
#include "app/vantrel_app.h"

int main(int argc, char** argv) {
  return vantrel::theApp.InitInstance(argc, argv);
}
