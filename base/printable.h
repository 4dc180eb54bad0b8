// Text from users and file systems as a one-line message can show it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vantrel {

namespace printable_detail {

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

inline bool isC1(std::string_view name, std::size_t i) {
  return static_cast<unsigned char>(name[i]) == kC1Lead && i + 1 < name.size() &&
         static_cast<unsigned char>(name[i + 1]) >= kC1First &&
         static_cast<unsigned char>(name[i + 1]) <= kC1Last;
}

inline void appendEscape(std::string& text, unsigned char byte) {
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

}  // namespace printable_detail

// The name as a one-line message can show it: control characters are written as escapes
// (\n, \t, \x1b), so a name never breaks a line or drives the terminal.
inline std::string printableName(std::string_view name) {
  std::string text;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (printable_detail::isC1(name, i)) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(name[++i]));
      text += code;
    } else if (byte < printable_detail::kFirstPrintable || byte == printable_detail::kDelete) {
      printable_detail::appendEscape(text, byte);
    } else {
      text += name[i];
    }
  }
  return text;
}

// The printable name in single quotes, as messages quote a file.
inline std::string quotedName(std::string_view name) {
  std::string quoted(1, '\'');
  quoted.append(printableName(name)).push_back('\'');
  return quoted;
}

}  // namespace vantrel
