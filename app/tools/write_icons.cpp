// Writes the application icon as the PNG files of a desktop icon theme:
// FOLDER/hicolor/SIZExSIZE/apps/vantrel.png, one for each size that desktops look for.
#include <QDir>
#include <QGuiApplication>
#include <iostream>

#include "app/qt/app_icon.h"

namespace {

constexpr int kThemeSizes[] = {16, 24, 32, 48, 64, 128, 256};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vantrel-icons FOLDER\n";
    return 2;
  }
  QGuiApplication application(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  for (int size : kThemeSizes) {
    const QString apps = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
    if (!QDir().mkpath(apps) ||
        !vantrel::applicationIconPixmap(size).save(apps + QStringLiteral("/vantrel.png"))) {
      std::cerr << "vantrel-icons: cannot write into '" << apps.toStdString() << "'\n";
      return 1;
    }
  }
  return 0;
}
