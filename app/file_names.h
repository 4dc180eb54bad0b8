// Parts of a file path, as Open and the command line look at them.
#pragma once

#include <string>
#include <string_view>

#include "base/printable.h"

namespace vantrel {

// A recording whose stored settings come before its record stream, and a raw record stream, as
// their files' extensions name them.
inline constexpr std::string_view kTmotExtension = "tmot";
inline constexpr std::string_view kRawStreamExtension = "bin";

// The name after the folder, extension included.
std::string_view fileNameOf(std::string_view path);

// The text after the file name's last '.', without the dot; empty when there is none.
std::string_view extensionOf(std::string_view path);

// The path with its extension, if any, replaced by `extension` (without its dot).
std::string withExtension(std::string_view path, std::string_view extension);

}  // namespace vantrel
