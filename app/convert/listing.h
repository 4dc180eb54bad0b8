// What --list prints: the trackers or the output items, a row each under a header, with what a
// user needs to name them in --tracker and --items.
#pragma once

#include <iosfwd>

namespace vantrel {

// Each tracker's name, code, usual rate, the bytes of a record of its default items, and those
// items; a note on "Unknown".
void printTrackers(std::ostream& out);
// Each output item's name, code, bytes in a record, and what it holds.
void printItems(std::ostream& out);

}  // namespace vantrel
