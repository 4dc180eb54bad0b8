/*
 * One table holds each unit's symbol, names and sizes, and both the lookups and the conversion
 * factor read from it.
 */
#include "table/distance_unit.h"

#include "base/names.h"

namespace vantrel {

namespace {

struct UnitRow {
  DistanceUnit unit;
  std::string_view symbol;
  std::string_view name;
  double millimetres;
  // Inches need 5: a step of 0.00001 in is 0.254 micrometres, while 4 decimals would step by 2.54.
  int micrometreDecimals;
};

// Rows keep the enumeration's order, because rowOf uses the unit's value as the index; a misplaced
// row would silently give another unit's data.
constexpr UnitRow kUnits[] = {
    {DistanceUnit::Millimetres, "mm", "millimetres", 1.0, 3},
    {DistanceUnit::Centimetres, "cm", "centimetres", 10.0, 4},
    {DistanceUnit::Metres, "m", "metres", 1000.0, 6},
    {DistanceUnit::Inches, "in", "inches", 25.4, 5},
};

const UnitRow& rowOf(DistanceUnit unit) {
  return kUnits[static_cast<std::size_t>(unit)];
}

}  // namespace

std::string_view unitSymbol(DistanceUnit unit) {
  return rowOf(unit).symbol;
}

std::string_view unitName(DistanceUnit unit) {
  return rowOf(unit).name;
}

std::optional<DistanceUnit> unitOfSymbol(std::string_view symbol) {
  for (const UnitRow& row : kUnits) {
    if (sameName(row.symbol, symbol)) {
      return row.unit;
    }
  }
  return std::nullopt;
}

std::vector<std::string_view> unitSymbols() {
  return namesOf(kUnits, [](const UnitRow& row) { return row.symbol; });
}

int micrometreDecimals(DistanceUnit unit) {
  return rowOf(unit).micrometreDecimals;
}

DistanceUnit recordingUnit(const Analysis& analysis) {
  return analysis.inchUnits ? DistanceUnit::Inches : DistanceUnit::Centimetres;
}

// Within one unit the values stay as they are, to the bit.
double unitFactor(DistanceUnit from, DistanceUnit to) {
  if (from == to) {
    return 1.0;
  }
  // Going through millimetres needs one size per unit, not one per pair: inches to centimetres is
  // 25.4 / 10 = 2.54.
  return rowOf(from).millimetres / rowOf(to).millimetres;
}

}  // namespace vantrel
