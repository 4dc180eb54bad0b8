/*
 * Splits, joins and compares UTF-8 paths and makes up names for unfinished files. folderOf() keeps
 * the last separator, so a folder and the rest of the path join back into the same path.
 * temporaryNameBeside() relies on that to stay in the target's folder.
 */
#include "files/paths.h"

#ifdef _WIN32
#include "files/windows/system_text.h"
#endif

namespace vantrel {

namespace {

// Room for the temporary suffix within the longest name a folder entry can have.
constexpr std::size_t kTemporaryStemLength = 200;
constexpr std::size_t kRandomDigits = 12;

// UTF-8 bytes after a character's first have the form 10xxxxxx.
bool continuesCharacter(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// At most `length` bytes of `name`, never half a UTF-8 character.
std::string_view shortened(std::string_view name, std::size_t length) {
  if (name.size() <= length) {
    return name;
  }
  // The byte at `length` is the first one cut off; if it continues a character, the cut moves back
  // to that character's start. "aé" is three bytes: cut to 2, it becomes "a". The size check above
  // keeps the index in range.
  while (length > 0 && continuesCharacter(name[length])) {
    --length;
  }
  return name.substr(0, length);
}

}  // namespace

#ifdef _WIN32
// The invariant upper case, as the file systems' own tables map letters.
std::string comparedName(std::string_view name) {
  const std::optional<std::wstring> wide = widened(name);
  // A name that cannot be converted is compared as it stands.
  if (!wide || wide->empty()) {
    return std::string(name);
  }
  std::wstring upper(wide->size(), L'\0');
  const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide->data(),
                                     static_cast<int>(wide->size()), upper.data(),
                                     static_cast<int>(upper.size()), nullptr, nullptr, 0);
  if (length <= 0) {
    return std::string(name);
  }
  upper.resize(static_cast<std::size_t>(length));
  return narrowed(upper);
}
#else
std::string comparedName(std::string_view name) {
  return std::string(name);
}
#endif

std::string inFolder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // An empty folder gets a separator too: the name "walk.c3d" becomes "/walk.c3d", not a bare
  // name.
  if (path.empty() || kPathSeparators.find(path.back()) == std::string_view::npos) {
    path += '/';
  }
  return path.append(name);
}

std::string folderOf(const std::string& path) {
  const std::size_t separator = path.find_last_of(kPathSeparators);
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string temporaryNameBeside(const std::string& target, std::mt19937_64& random) {
  const std::string folder = folderOf(target);
  const std::string_view name = std::string_view(target).substr(folder.size());
  constexpr char kDigits[] = "0123456789abcdef";
  std::string suffix(kRandomDigits, '0');
  for (char& digit : suffix) {
    digit = kDigits[random() % 16];
  }
  // The longest name is 237 bytes: 200 of the target's, 18 of the mark, 12 digits, and 7 for the
  // dots and "tmp".
  return folder + "." + std::string(shortened(name, kTemporaryStemLength)) + "." +
         std::string(kUnfinishedMark) + "." + suffix + ".tmp";
}

std::filesystem::path pathOf(std::string_view utf8) {
  return std::filesystem::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace vantrel
