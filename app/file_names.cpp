/*
 * Cuts paths by their text alone, without looking at the disk.
 */
#include "app/file_names.h"

#include <cstdio>

#include "files/paths.h"

namespace vantrel {

std::string_view fileNameOf(std::string_view path) {
  const std::size_t separator = path.find_last_of(kPathSeparators);
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string_view extensionOf(std::string_view path) {
  // Looks only in the file name, so a dot in a folder's name starts no extension.
  const std::string_view name = fileNameOf(path);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

std::string withExtension(std::string_view path, std::string_view extension) {
  const std::string_view old = extensionOf(path);
  // The 1 is the dot: "walk.tmot" keeps 9 - 5 = 4 characters, "walk".
  const std::size_t stem = path.size() - (old.empty() ? 0 : old.size() + 1);
  return std::string(path.substr(0, stem)) + "." + std::string(extension);
}

}  // namespace vantrel
