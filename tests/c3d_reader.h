// A small, independent reader of the C3D files Vantrel writes, for checking them in tests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace vantrel::test {

struct C3DParameter {
  int group = 0;
  std::string name;
  int nameLength = 0;
  int type = 0;
  std::vector<int> dimensions;
  std::size_t dataAt = 0;
  std::size_t dataLength = 0;
  std::string description;
};

// An event of the EVENT group, as a reader shows it.
struct C3DEvent {
  double time;
  std::string context;
  std::string label;
  std::string description;
};

struct C3DFile {
  const std::vector<std::uint8_t>& bytes;
  std::map<int, std::string> groups;
  std::vector<C3DParameter> parameters;
  // Offset of the byte after the last record, as the records' offsets lead there.
  std::size_t recordsEnd = 0;

  explicit C3DFile(const std::vector<std::uint8_t>& file) : bytes(file) { readParameters(); }

  std::uint16_t headerWord(int word) const {
    return wordAt(bytes, 2 * static_cast<std::size_t>(word - 1));
  }

  const C3DParameter* find(int group, const std::string& name) const {
    for (const C3DParameter& p : parameters) {
      if (p.group == group && p.name == name) {
        return &p;
      }
    }
    return nullptr;
  }

  std::uint16_t word(int group, const std::string& name, std::size_t index = 0) const {
    const C3DParameter* p = find(group, name);
    return p == nullptr ? 0xDEAD : wordAt(bytes, p->dataAt + 2 * index);
  }

  std::string text(int group, const std::string& name) const {
    const C3DParameter* p = find(group, name);
    return p == nullptr ? "" : textAt(bytes, p->dataAt, p->dataLength);
  }

  // The number of the group of that name; 0 when there is none.
  int groupNumber(const std::string& name) const {
    for (const auto& [number, groupName] : groups) {
      if (groupName == name) {
        return number;
      }
    }
    return 0;
  }

  // The parameter and the parts NAME2, NAME3, ... that go on with it, one after the other.
  std::vector<const C3DParameter*> parts(int group, const std::string& name) const {
    std::vector<const C3DParameter*> found;
    for (int part = 1;; ++part) {
      const C3DParameter* p = find(group, part == 1 ? name : name + std::to_string(part));
      if (p == nullptr) {
        return found;
      }
      found.push_back(p);
    }
  }

  // A character array's entries, each its first dimension wide, without trailing spaces.
  std::vector<std::string> strings(int group, const std::string& name) const {
    std::vector<std::string> entries;
    for (const C3DParameter* p : parts(group, name)) {
      const std::size_t width = static_cast<std::size_t>(p->dimensions.at(0));
      for (std::size_t at = 0; at + width <= p->dataLength; at += width) {
        std::string entry = textAt(bytes, p->dataAt + at, width);
        entry.erase(entry.find_last_not_of(' ') + 1);
        entries.push_back(entry);
      }
    }
    return entries;
  }

  std::vector<float> floats(int group, const std::string& name) const {
    std::vector<float> values;
    for (const C3DParameter* p : parts(group, name)) {
      for (std::size_t at = 0; at + 4 <= p->dataLength; at += 4) {
        values.push_back(floatAt(bytes, p->dataAt + at));
      }
    }
    return values;
  }

  std::vector<std::uint16_t> words(int group, const std::string& name) const {
    std::vector<std::uint16_t> values;
    for (const C3DParameter* p : parts(group, name)) {
      for (std::size_t at = 0; at + 2 <= p->dataLength; at += 2) {
        values.push_back(wordAt(bytes, p->dataAt + at));
      }
    }
    return values;
  }

  // The EVENT group's events, as many as USED says, each time minutes then seconds; none
  // without the group.
  std::vector<C3DEvent> events() const {
    const int group = groupNumber("EVENT");
    if (group == 0) {
      return {};
    }
    const std::size_t used = word(group, "USED");
    const std::vector<float> times = floats(group, "TIMES");
    const std::vector<std::string> contexts = strings(group, "CONTEXTS");
    const std::vector<std::string> labels = strings(group, "LABELS");
    const std::vector<std::string> descriptions = strings(group, "DESCRIPTIONS");
    std::vector<C3DEvent> events;
    for (std::size_t i = 0; i < used; ++i) {
      events.push_back({60.0 * times.at(2 * i) + times.at(2 * i + 1), contexts.at(i), labels.at(i),
                        descriptions.at(i)});
    }
    return events;
  }

  std::size_t dataStart() const { return (headerWord(9) - 1u) * 512u; }

  // Point p of frame f: X, Y, Z and the residual word.
  std::vector<float> point(std::size_t frame, std::size_t p) const {
    const std::size_t at = dataStart() + 16 * (frame * headerWord(2) + p);
    return {floatAt(bytes, at), floatAt(bytes, at + 4), floatAt(bytes, at + 8),
            floatAt(bytes, at + 12)};
  }

 private:
  void readParameters() {
    std::size_t at = 512 + 4;
    const std::size_t sectionEnd = 512 + 512u * bytes.at(512 + 2);
    while (at + 2 <= sectionEnd && bytes.at(at) != 0) {
      const int nameLength = static_cast<std::int8_t>(bytes[at]);
      const int id = static_cast<std::int8_t>(bytes[at + 1]);
      const std::size_t length =
          static_cast<std::size_t>(nameLength < 0 ? -nameLength : nameLength);
      const std::string name = textAt(bytes, at + 2, length);
      const std::size_t offsetAt = at + 2 + length;
      const std::size_t next = offsetAt + wordAt(bytes, offsetAt);
      if (id < 0) {
        groups[-id] = name;
      } else {
        C3DParameter p;
        p.group = id;
        p.name = name;
        p.nameLength = nameLength;
        p.type = static_cast<std::int8_t>(bytes[offsetAt + 2]);
        std::size_t cursor = offsetAt + 3;
        const int dimensionCount = bytes[cursor++];
        std::size_t elements = 1;
        for (int i = 0; i < dimensionCount; ++i) {
          p.dimensions.push_back(bytes[cursor]);
          elements *= bytes[cursor++];
        }
        p.dataAt = cursor;
        p.dataLength = elements * static_cast<std::size_t>(p.type < 0 ? 1 : p.type);
        cursor += p.dataLength;
        p.description = textAt(bytes, cursor + 1, bytes[cursor]);
        parameters.push_back(p);
      }
      recordsEnd = next;
      at = next;
    }
  }
};

}  // namespace vantrel::test
