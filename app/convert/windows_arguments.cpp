/*
 * Rewrites the arguments one by one, keeping their order, before the program parses them. An
 * argument with a wildcard is looked up on disk and replaced in place by its sorted matches. An
 * empty match list means that the argument is passed on unchanged, whatever the cause.
 */
#include "app/convert/windows_arguments.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "files/paths.h"
#include "files/windows/system_text.h"

namespace vantrel {

namespace {

constexpr std::string_view kWindowsHelp = "/?";
constexpr std::string_view kHelpOption = "--help";
constexpr std::string_view kWildcards = "*?";

// The names of the files and folders that the pattern matches, with its folder.
std::vector<std::string> matches(const std::string& pattern) {
  std::vector<std::string> found;
  const std::optional<std::wstring> wide = widened(pattern);
  if (!wide) {
    return found;
  }
  WIN32_FIND_DATAW entry;
  const HANDLE search = ::FindFirstFileW(wide->c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    return found;
  }
  // The search returns bare names, so the pattern's folder is put before each one to keep it
  // reachable from the current folder.
  const std::string folder = folderOf(pattern);
  do {
    const std::wstring_view name = entry.cFileName;
    // A pattern such as * also matches these two entries, which would otherwise be passed on as
    // inputs.
    if (name != L"." && name != L"..") {
      found.push_back(folder + narrowed(name));
    }
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  // The search promises no order of its own.
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    return comparedName(a) < comparedName(b);
  });
  return found;
}

}  // namespace

std::vector<std::string> windowsArguments(const std::vector<std::string>& args) {
  std::vector<std::string> expanded;
  for (const std::string& arg : args) {
    if (arg == kWindowsHelp) {
      expanded.emplace_back(kHelpOption);
      continue;
    }
    const std::vector<std::string> names = arg.find_first_of(kWildcards) == std::string::npos
                                               ? std::vector<std::string>{}
                                               : matches(arg);
    if (names.empty()) {
      expanded.push_back(arg);
    } else {
      expanded.insert(expanded.end(), names.begin(), names.end());
    }
  }
  return expanded;
}

}  // namespace vantrel
