#include "app/file_names.h"

#include <cstdio>

#include "files/paths.h"

namespace vantrel {

std::string_view fileNameOf(std::string_view path) {
  const std::size_t separator = path.find_last_of(kPathSeparators);
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string_view extensionOf(std::string_view path) {
  const std::string_view name = fileNameOf(path);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

namespace {

struct NamedEscape {
  char character;
  std::string_view escape;
};

constexpr NamedEscape kNamedEscapes[] = {{'\n', "\\n"}, {'\r', "\\r"}, {'\t', "\\t"}};

// The C1 control characters U+0080 to U+009F, as UTF-8 writes them: 0xC2 then 0x80 to 0x9F.
constexpr unsigned char kC1Lead = 0xC2;
constexpr unsigned char kC1First = 0x80;
constexpr unsigned char kC1Last = 0x9F;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

bool isC1(std::string_view name, std::size_t i) {
  return static_cast<unsigned char>(name[i]) == kC1Lead && i + 1 < name.size() &&
         static_cast<unsigned char>(name[i + 1]) >= kC1First &&
         static_cast<unsigned char>(name[i + 1]) <= kC1Last;
}

void appendEscape(std::string& text, unsigned char byte) {
  for (const NamedEscape& named : kNamedEscapes) {
    if (byte == static_cast<unsigned char>(named.character)) {
      text += named.escape;
      return;
    }
  }
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02x", byte);
  text += hex;
}

}  // namespace

std::string printableName(std::string_view name) {
  std::string text;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (isC1(name, i)) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(name[++i]));
      text += code;
    } else if (byte < kFirstPrintable || byte == kDelete) {
      appendEscape(text, byte);
    } else {
      text += name[i];
    }
  }
  return text;
}

std::string quotedName(std::string_view name) {
  std::string quoted(1, '\'');
  quoted.append(printableName(name)).push_back('\'');
  return quoted;
}

}  // namespace vantrel
