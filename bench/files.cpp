/*
 * Both writers share one helper, which reports success only when every step up to the close has
 * worked.
 */
#include "bench/files.h"

#include <unistd.h>

#include <cstdio>

namespace vantrel::bench {

namespace {

bool write(const std::string& path, const std::vector<std::uint8_t>& bytes, bool toDisk) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  // fflush comes first because fsync knows nothing of bytes still held in the stdio buffer.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                       (!toDisk || (std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0));
  // Closes even after a failed write, and counts a failed close, since buffered bytes may reach
  // the system only there.
  return std::fclose(file) == 0 && written;
}

}  // namespace

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  return write(path, bytes, false);
}

bool writeFileToDisk(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  return write(path, bytes, true);
}

void clearForWrite(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string warm = path + ".warm";
  ::unlink(path.c_str());
  writeFile(warm, bytes);
  ::unlink(warm.c_str());
}

}  // namespace vantrel::bench
