// Text as it comes from users and file systems: UTF-8 that may not be well formed.
#pragma once

#include <cstddef>
#include <string_view>

namespace vantrel {

// The lead bytes of a well-formed UTF-8 sequence, the range its second byte must lie in and its
// length; the bytes after the second lie in 0x80 to 0xBF.
struct Utf8Lead {
  unsigned char lowLead, highLead, lowSecond, highSecond;
  std::size_t length;
};

inline constexpr Utf8Lead kUtf8Leads[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

inline bool byteInRange(std::string_view text, std::size_t i, unsigned char low,
                        unsigned char high) {
  const auto byte = static_cast<unsigned char>(text[i]);
  return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence of more than one byte at text[i], or 0.
inline std::size_t utf8Length(std::string_view text, std::size_t i) {
  for (const Utf8Lead& lead : kUtf8Leads) {
    if (!byteInRange(text, i, lead.lowLead, lead.highLead)) {
      continue;
    }
    if (text.size() - i < lead.length ||
        !byteInRange(text, i + 1, lead.lowSecond, lead.highSecond)) {
      return 0;
    }
    for (std::size_t k = 2; k < lead.length; ++k) {
      if (!byteInRange(text, i + k, 0x80, 0xBF)) {
        return 0;
      }
    }
    return lead.length;
  }
  return 0;
}

}  // namespace vantrel
