// Writes the application icon as the PNG files of a desktop icon theme:
// FOLDER/hicolor/SIZExSIZE/apps/vantrel.png, one for each size that desktops look for; or, with
// --ico, as the Windows program's icon file, which holds the same sizes.
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <iostream>
#include <iterator>
#include <string_view>

#include "app/qt/app_icon.h"

namespace {

constexpr int kThemeSizes[] = {16, 24, 32, 48, 64, 128, 256};
constexpr quint16 kIconFileType = 1;
constexpr int kIconHeaderBytes = 6;
constexpr int kIconEntryBytes = 16;
constexpr quint16 kColourPlanes = 1;
constexpr quint16 kBitsPerPixel = 32;

QByteArray pngOf(int size) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  vantrel::applicationIconPixmap(size).save(&buffer, "PNG");
  return png;
}

// An .ico file: a header, a directory entry for each size, then each size as a PNG image, which
// Windows reads at every size since Vista.
QByteArray iconFile() {
  QByteArray directory;
  QByteArray images;
  QDataStream out(&directory, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  constexpr auto count = static_cast<quint16>(std::size(kThemeSizes));
  out << quint16{0} << kIconFileType << count;
  const int firstImage = kIconHeaderBytes + kIconEntryBytes * count;
  for (int size : kThemeSizes) {
    const QByteArray png = pngOf(size);
    // The size fields are one byte: 256 is written as 0.
    const auto side = static_cast<quint8>(size % 256);
    out << side << side << quint8{0} << quint8{0} << kColourPlanes << kBitsPerPixel
        << static_cast<quint32>(png.size()) << static_cast<quint32>(firstImage + images.size());
    images += png;
  }
  return directory + images;
}

// The file at `path` is replaced only once the new one is whole.
bool writeIconFile(const QString& path) {
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(iconFile()) != -1 && file.commit();
}

bool writeThemeFiles(const QString& folder) {
  for (int size : kThemeSizes) {
    const QString apps = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
    if (!QDir().mkpath(apps) ||
        !vantrel::applicationIconPixmap(size).save(apps + QStringLiteral("/vantrel.png"))) {
      std::cerr << "vantrel-icons: cannot write into '" << apps.toStdString() << "'\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool ico = argc == 3 && std::string_view(argv[1]) == "--ico";
  if (argc != 2 && !ico) {
    std::cerr << "usage: vantrel-icons FOLDER\n       vantrel-icons --ico FILE.ico\n";
    return 2;
  }
  QGuiApplication application(argc, argv);
  if (!ico) {
    return writeThemeFiles(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
  }
  if (!writeIconFile(QString::fromLocal8Bit(argv[2]))) {
    std::cerr << "vantrel-icons: cannot write '" << argv[2] << "'\n";
    return 1;
  }
  return 0;
}
