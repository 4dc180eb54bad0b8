/*
 * Converts text between UTF-8 and UTF-16 and turns system error codes into failure reasons. Both
 * conversions call the system twice, first for the length and then to fill a string of that
 * length. A failure's message is fetched as UTF-16, stripped of its ending and narrowed.
 */
#include "files/windows/system_text.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace vantrel {

namespace {

constexpr DWORD kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr DWORD kMessageFlags =
    FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

// The system's message, or nothing when it has none in this language.
std::optional<std::wstring> systemMessage(DWORD error, DWORD language) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(kMessageFlags, nullptr, error, language,
                                        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) {
    return std::nullopt;
  }
  // The system allocates the text itself under these flags, so it has to go back through
  // LocalFree, even when the copy below throws.
  const std::unique_ptr<wchar_t, decltype(&::LocalFree)> owned(text, &::LocalFree);
  return std::wstring(text, length);
}

std::wstring withoutEnding(std::wstring text) {
  while (!text.empty() && (text.back() == L'.' || text.back() == L'\r' || text.back() == L'\n' ||
                           text.back() == L' ')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

std::optional<std::wstring> widened(std::string_view utf8) {
  if (utf8.size() > INT_MAX) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return std::nullopt;
  }
  const int size = static_cast<int>(utf8.size());
  const int length =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  // Empty input gives length 0 too, so only non-empty input counts as invalid.
  if (length == 0 && size > 0) {
    return std::nullopt;
  }
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, text.data(), length);
  return text;
}

std::string narrowed(std::wstring_view utf16) {
  // The cap keeps the cast from turning negative; -1 would mean zero-terminated text.
  const int size = static_cast<int>(std::min<std::size_t>(utf16.size(), INT_MAX));
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

Failure windowsFailure(DWORD error) {
  std::optional<std::wstring> message = systemMessage(error, kEnglish);
  // Language 0 leaves the choice of language to the system. The bare number is the last resort,
  // also for a message of nothing but stops and spaces.
  if (!message) {
    message = systemMessage(error, 0);
  }
  if (!message || withoutEnding(*message).empty()) {
    return {"Windows error " + std::to_string(error)};
  }
  return {narrowed(withoutEnding(*message))};
}

Failure lastWindowsFailure() {
  // The code is read before another system call can replace it.
  return windowsFailure(::GetLastError());
}

}  // namespace vantrel
