// Self-consistency checks of a built C3D file, shared by the fuzz targets and the tests. The
// checks read the file the way a C3D reader would and never trust a count or offset in it.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "base/bytes.h"

namespace vantrel::fuzz {

// The counts are filled in as the checks reach them, so they describe the file only when
// `violation` is empty; after an early fault some are still 0.
struct C3DCheck {
  // The first inconsistency found; empty when there is none.
  std::string violation;
  std::uint16_t points = 0;
  std::uint64_t frames = 0;
  std::uint16_t events = 0;
};

namespace detail {

inline constexpr std::size_t kBlock = 512;
inline constexpr std::size_t kHeaderEvents = 18;
inline constexpr std::size_t kEventTimesAt = 304;
inline constexpr std::int8_t kIntegerType = 2;

// Bounds-checked little-endian reads of the file.
class FileBytes {
 public:
  explicit FileBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  bool has(std::size_t at, std::size_t count) const {
    // Subtracting instead of adding keeps a huge offset from wrapping round. In 512 bytes, 2 bytes
    // at 510 fit, while at 511 only 1 is left.
    return at <= bytes_.size() && bytes_.size() - at >= count;
  }
  // Reading 0 past the end lets the checks read a field first and judge its position afterwards.
  std::uint8_t byte(std::size_t at) const { return has(at, 1) ? bytes_[at] : 0; }
  std::uint16_t word(std::size_t at) const { return loadU16(padded<2>(at).data()); }
  std::uint32_t longWord(std::size_t at) const { return loadU32(padded<4>(at).data()); }
  float real(std::size_t at) const { return loadFloat(padded<4>(at).data()); }
  // Words are counted from 1 and take two bytes, so word 5 starts at byte 8.
  std::uint16_t headerWord(int word1Based) const {
    return word(2 * static_cast<std::size_t>(word1Based - 1));
  }
  std::string text(std::size_t at, std::size_t count) const {
    if (!has(at, count)) {
      return "";
    }
    const std::span<const std::uint8_t> part = bytes_.subspan(at, count);
    return std::string(part.begin(), part.end());
  }

 private:
  // The `count` bytes from `at` on, of which those past the end read as 0.
  template <std::size_t count>
  std::array<std::uint8_t, count> padded(std::size_t at) const {
    std::array<std::uint8_t, count> bytes{};
    for (std::size_t i = 0; i < count; ++i) {
      bytes[i] = byte(at + i);
    }
    return bytes;
  }

  std::span<const std::uint8_t> bytes_;
};

// `dataAt` counts from the start of the file. `elements` is the product of the dimensions, which
// is 1 for a scalar and 0 when a dimension is 0.
struct Parameter {
  std::int8_t type = 0;
  std::size_t dimensions = 0;
  std::size_t dataAt = 0;
  std::size_t elements = 0;
};

// Parameters are keyed by group number and name, and the group's name is resolved only in find(),
// so a parameter record may come before its group's record. A repeated name replaces the earlier
// entry.
struct ParameterSection {
  std::map<std::string, int> groups;
  std::map<std::pair<int, std::string>, Parameter> parameters;

  const Parameter* find(const std::string& group, const std::string& name) const {
    const auto id = groups.find(group);
    if (id == groups.end()) {
      return nullptr;
    }
    const auto found = parameters.find({id->second, name});
    return found == parameters.end() ? nullptr : &found->second;
  }
};

// A record's name length is negative for locked parameters.
inline std::size_t nameLengthAt(const FileBytes& f, std::size_t at) {
  // The byte is widened to int before abs(), so even -128 has a valid length. A byte of 0xFB is -5
  // and gives 5.
  return static_cast<std::size_t>(std::abs(static_cast<std::int8_t>(f.byte(at))));
}

// Where a record's content ends, read field by field; nothing when it runs past `end`.
inline std::optional<std::size_t> recordContentEnd(const FileBytes& f, std::size_t at,
                                                   std::size_t end, Parameter& parameter) {
  const std::size_t nameLength = nameLengthAt(f, at);
  const bool group = static_cast<std::int8_t>(f.byte(at + 1)) < 0;
  // Skips the name length and the number, one byte each, then the name and the two-byte offset.
  std::size_t cursor = at + 2 + nameLength + 2;
  if (!group) {
    const std::size_t typeAt = cursor;
    parameter.type = static_cast<std::int8_t>(f.byte(typeAt));
    parameter.dimensions = f.byte(typeAt + 1);
    cursor = typeAt + 2 + parameter.dimensions;
    parameter.elements = 1;
    // Stopping once the product passes `end` keeps it from overflowing, however many dimensions
    // the record claims. With `end` at 1024, two dimensions of 255 give 255, then 65025, and the
    // record is refused.
    for (std::size_t i = 0; i < parameter.dimensions && parameter.elements <= end; ++i) {
      parameter.elements *= f.byte(typeAt + 2 + i);
    }
    if (cursor > end || parameter.elements > end) {
      return std::nullopt;
    }
    parameter.dataAt = cursor;
    // The size of the type is the bytes per element, and its sign does not count: -1 takes one
    // byte, 2 takes two.
    cursor += parameter.elements * static_cast<std::size_t>(std::abs(parameter.type));
  }
  // The description's length byte has to lie inside the section as well, so a cursor already at
  // `end` is too far. After the description the record may end exactly at `end`.
  if (cursor >= end) {
    return std::nullopt;
  }
  cursor += std::size_t{1} + f.byte(cursor);
  return cursor <= end ? std::optional(cursor) : std::nullopt;
}

// Walks the records by their offsets, checking that each offset leads exactly to the byte
// after the record's content, until the zero name length that follows the last record.
inline std::string walkParameters(const FileBytes& f, std::size_t begin, std::size_t end,
                                  ParameterSection& section) {
  // The records start after the section's four-byte header.
  std::size_t at = begin + 4;
  while (at < end && f.byte(at) != 0) {
    if (at + 4 > end) {
      return "parameter record at " + std::to_string(at) + " is cut off by the section end";
    }
    const std::size_t nameLength = nameLengthAt(f, at);
    const auto id = static_cast<std::int8_t>(f.byte(at + 1));
    const std::string name = f.text(at + 2, nameLength);
    const std::size_t offsetAt = at + 2 + nameLength;
    // The offset counts from its own position. A group record POINT at 516 has its offset at 523;
    // with an empty description its content ends at 526, so the offset must be 3.
    const std::size_t next = offsetAt + f.word(offsetAt);
    Parameter parameter;
    const std::optional<std::size_t> contentEnd = recordContentEnd(f, at, end, parameter);
    if (!contentEnd) {
      return "parameter record " + name + " runs past the parameter section";
    }
    // This also guarantees progress: the content ends beyond `at`, so an offset of 0 is refused
    // here and cannot make the walk loop.
    if (next != *contentEnd) {
      return "offset of parameter record " + name + " leads to " + std::to_string(next) +
             ", its content ends at " + std::to_string(*contentEnd);
    }
    if (id < 0) {
      // A group's number is stored negative and its parameters carry it positive: group -1 owns
      // the parameters with number 1.
      section.groups[name] = -id;
    } else {
      section.parameters[{id, name}] = parameter;
    }
    at = next;
  }
  return "";
}

// A parameter of another type or with dimensions counts as missing. The value is read unsigned, so
// it reaches 65535.
inline std::optional<std::uint16_t> scalarWord(const FileBytes& f, const ParameterSection& section,
                                               const std::string& name) {
  const Parameter* p = section.find("POINT", name);
  if (p == nullptr || p->type != kIntegerType || p->dimensions != 0) {
    return std::nullopt;
  }
  return f.word(p->dataAt);
}

// The frame count, from TRIAL:ACTUAL_END_FIELD when the file has it, since the header word
// and POINT:FRAMES stop at 65535; nothing when those disagree.
inline std::optional<std::uint64_t> frameCount(const FileBytes& f,
                                               const ParameterSection& section) {
  const std::uint16_t headerFrames = f.headerWord(5);
  // An absent POINT:FRAMES compares unequal to the header word, so it ends here too.
  if (scalarWord(f, section, "FRAMES") != headerFrames) {
    return std::nullopt;
  }
  const Parameter* end = section.find("TRIAL", "ACTUAL_END_FIELD");
  if (end == nullptr || end->type != kIntegerType || end->elements != 2) {
    return headerFrames;
  }
  // The two integers are read as one 32-bit count, low word first. For 70000 frames they are 4464
  // and 1, and the header word must be 65535.
  const std::uint64_t frames = f.longWord(end->dataAt);
  return std::min<std::uint64_t>(frames, 65535) == headerFrames ? std::optional(frames)
                                                                : std::nullopt;
}

inline std::string checkEventTimes(const FileBytes& f, C3DCheck& check) {
  check.events = f.headerWord(151);
  if (check.events > kHeaderEvents) {
    return "header holds " + std::to_string(check.events) + " events, more than 18";
  }
  // Every slot is checked, including those beyond the event count.
  for (std::size_t i = 0; i < kHeaderEvents; ++i) {
    if (!std::isfinite(f.real(kEventTimesAt + 4 * i))) {
      return "header event time " + std::to_string(i + 1) + " is not finite";
    }
  }
  return "";
}

// The header against the POINT parameters, and the data section against both.
inline std::string checkAgreement(const FileBytes& f, const ParameterSection& section,
                                  std::size_t parametersEnd, C3DCheck& check) {
  const std::optional<std::uint16_t> used = scalarWord(f, section, "USED");
  const std::optional<std::uint16_t> dataStart = scalarWord(f, section, "DATA_START");
  if (!used || !dataStart) {
    return "POINT:USED or POINT:DATA_START is missing";
  }
  if (f.headerWord(9) != *dataStart) {
    return "header word 9 is " + std::to_string(f.headerWord(9)) + ", POINT:DATA_START " +
           std::to_string(*dataStart);
  }
  if (f.headerWord(2) != *used) {
    return "header word 2 is " + std::to_string(f.headerWord(2)) + ", POINT:USED " +
           std::to_string(*used);
  }
  const std::optional<std::uint64_t> frames = frameCount(f, section);
  if (!frames) {
    return "header word 5, POINT:FRAMES and TRIAL:ACTUAL_END_FIELD disagree on the frames";
  }
  // Blocks count from 1, so block 4 starts at byte 1536. Block 0 wraps to a huge offset, which the
  // next test refuses by the block number.
  const std::size_t dataAt = (std::size_t{*dataStart} - 1) * kBlock;
  if (*dataStart == 0 || dataAt < parametersEnd || dataAt > f.size()) {
    return "data start block " + std::to_string(*dataStart) + " does not follow the parameters";
  }
  check.points = *used;
  check.frames = *frames;
  // The 64-bit product cannot overflow with 32-bit frames and 16-bit points. 100 frames of 3
  // points need 4800 bytes.
  const std::uint64_t needed = check.frames * check.points * 16;
  // `dataAt` is at most the file's size by now, so the subtraction cannot wrap. Surplus bytes
  // pass, as the file comes in whole blocks.
  if (f.size() - dataAt < needed) {
    return "data section holds " + std::to_string(f.size() - dataAt) + " bytes, " +
           std::to_string(check.frames) + " frames of " + std::to_string(check.points) +
           " points need " + std::to_string(needed);
  }
  return "";
}

inline std::string checkSections(const FileBytes& f, C3DCheck& check) {
  // Byte 0 names the section's first block, counted from 1. Block 1 is the header, so 2 is the
  // lowest valid value and leads to byte 512.
  const std::size_t parametersAt = (std::size_t{f.byte(0)} - 1) * kBlock;
  if (f.byte(0) < 2 || !f.has(parametersAt, kBlock)) {
    return "parameter section block " + std::to_string(f.byte(0)) + " is outside the file";
  }
  // The section's third byte is its length in blocks. A length of 0 leaves no records to walk, and
  // checkAgreement() then reports the POINT parameters as missing.
  const std::size_t parametersEnd = parametersAt + kBlock * f.byte(parametersAt + 2);
  if (parametersEnd > f.size()) {
    return "parameter section runs past the file";
  }
  ParameterSection section;
  const std::string violation = walkParameters(f, parametersAt, parametersEnd, section);
  return violation.empty() ? checkAgreement(f, section, parametersEnd, check) : violation;
}

}  // namespace detail

// Checks what every file Vantrel builds must satisfy, whatever the input was.
inline C3DCheck checkC3D(std::span<const std::uint8_t> bytes) {
  const detail::FileBytes f(bytes);
  C3DCheck check;
  // Two blocks are the least that hold the header and a parameter section.
  if (f.size() < 2 * detail::kBlock || f.size() % detail::kBlock != 0) {
    check.violation = "file length " + std::to_string(f.size()) + " is not whole blocks";
    return check;
  }
  check.violation = detail::checkSections(f, check);
  // The first violation is kept, so the event times are checked, and `events` is set, only when
  // the sections agree.
  if (check.violation.empty()) {
    check.violation = detail::checkEventTimes(f, check);
  }
  return check;
}

}  // namespace vantrel::fuzz
