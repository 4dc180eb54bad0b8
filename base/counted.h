// Counts in running text: "1 sensor", "3 sensors".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

inline std::string counted(std::int64_t count, std::string_view thing) {
  return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

}  // namespace vantrel
