#include "app/vantrel_app.h"

int main(int, char** argv) {
  return vantrel::theApp.InitInstance(argv[0]);
}
