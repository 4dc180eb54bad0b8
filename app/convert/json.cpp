/*
 * Turns single values into JSON text that callers join into a larger document. Strings are walked
 * byte by byte, with whole UTF-8 sequences copied unchanged; numbers and booleans are formatted in
 * one step.
 */
#include "app/convert/json.h"

#include <cmath>
#include <cstdio>

#include "base/utf8.h"

namespace vantrel {

namespace {

constexpr unsigned kEscapedByteBase = 0xDC00;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kFirstNotAscii = 0x80;

void appendCodePoint(std::string& json, unsigned code) {
  // Room for the backslash, the u, four hex digits and the closing null: 7 bytes, as no caller
  // passes a code above 0xDCFF.
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", code);
  json += escape;
}

}  // namespace

std::string jsonString(std::string_view text) {
  std::string json = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '"' || byte == '\\') {
      json.append("\\").push_back(text[i++]);
    } else if (byte < kFirstPrintable || byte == kDelete) {
      appendCodePoint(json, byte);
      ++i;
    } else if (byte < kFirstNotAscii) {
      json.push_back(text[i++]);
    } else if (const std::size_t length = utf8Length(text, i); length > 0) {
      json.append(text.substr(i, length));
      i += length;
    } else {
      appendCodePoint(json, kEscapedByteBase + byte);
      ++i;
    }
  }
  return json + "\"";
}

std::string jsonNumber(double value) {
  if (!std::isfinite(value)) {
    return "null";
  }
  char text[32];
  // Nine significant digits are enough to read a float back exactly: 0.1f comes out as
  // 0.100000001.
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

std::string jsonBool(bool value) {
  return value ? "true" : "false";
}

}  // namespace vantrel
