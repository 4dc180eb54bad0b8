// The program's text is UTF-8; the system's calls take UTF-16, and its messages say why a call
// failed.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "files/result.h"

namespace vantrel {

// Nothing, with the system's error set, when `utf8` is not valid UTF-8.
std::optional<std::wstring> widened(std::string_view utf8);
// Characters that UTF-8 cannot hold, lone halves of a pair, become U+FFFD.
std::string narrowed(std::wstring_view utf16);

// The system's message for an error code, in English where the system has it, without the
// closing full stop, so that it reads as the reason of a longer message.
Failure windowsFailure(DWORD error);
// The message of the calling thread's last error.
Failure lastWindowsFailure();

}  // namespace vantrel
