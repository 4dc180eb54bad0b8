// The units that text tables give distances in: a recording's own, inches or centimetres, or
// another that the reader wants, such as metres for OpenSim's models.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "input/analysis.h"

namespace vantrel {

enum class DistanceUnit : std::uint8_t { Millimetres, Centimetres, Metres, Inches };

// The symbol that --units takes and the tables write: "mm", "cm", "m", "in".
std::string_view unitSymbol(DistanceUnit unit);
// The unit in running text: "millimetres", "inches".
std::string_view unitName(DistanceUnit unit);
// The unit of a symbol, in any case.
std::optional<DistanceUnit> unitOfSymbol(std::string_view symbol);
// Every symbol, in the order of the enumeration, for suggestions.
std::vector<std::string_view> unitSymbols();

// The unit that the recording's distances are in.
DistanceUnit recordingUnit(const Analysis& analysis);

// The decimals that give distances in the unit to the micrometre, or finer.
int micrometreDecimals(DistanceUnit unit);

// What a distance in `from` is multiplied by to be in `to`.
double unitFactor(DistanceUnit from, DistanceUnit to);

}  // namespace vantrel
