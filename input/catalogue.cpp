#include "input/catalogue.h"

#include <cstring>

namespace vantrel {

const OutputItemEntry kOutputItems[kOutputItemCount] = {
    {"ODATA_SPACE", ODATA_SPACE},
    {"ODATA_CRLF", ODATA_CRLF},
    {"ODATA_POS", ODATA_POS},
    {"ODATA_POS_EP", ODATA_POS_EP},
    {"ODATA_ORI", ODATA_ORI},
    {"ODATA_ORI_EP", ODATA_ORI_EP},
    {"ODATA_DIRCOS", ODATA_DIRCOS},
    {"ODATA_QTRN", ODATA_QTRN},
    {"ODATA_TIMESTAMP", ODATA_TIMESTAMP},
    {"ODATA_FRAMECOUNT", ODATA_FRAMECOUNT},
    {"ODATA_STYLUS", ODATA_STYLUS},
    {"ODATA_EXTSYNC", ODATA_EXTSYNC},
    {"ODATA_DIGIO", ODATA_DIGIO},
    {"ODATA_WX_STYLUS", ODATA_WX_STYLUS},
    {"ODATA_WX_RPOS", ODATA_WX_RPOS},
    {"ODATA_WX_RPOS_EP", ODATA_WX_RPOS_EP},
};

const TrackerEntry kTrackers[kTrackerCount] = {
    {"Orvanta", kOrvanta},     {"Dunmere", kDunmere},    {"Hesko", kHesko},
    {"Tallowmir", kTallowmir}, {"Dunmere W", kDunmereW}, {"Q2", kHubTracker},
    {"Wendrix", kWendrix},     {"Wendrix3", kWendrix3},  {"Unknown", kUnknownTracker},
};

namespace {

template <std::size_t N>
std::string_view fieldText(const char (&field)[N]) {
  return {field, strnlen(field, N)};
}

template <typename Entry, std::size_t N>
int rowOf(const Entry (&table)[N], std::int32_t code) {
  for (std::size_t row = 0; row < N; ++row) {
    if (table[row].code == code) {
      return static_cast<int>(row);
    }
  }
  return -1;
}

}  // namespace

std::string_view outputItemName(int row) {
  return fieldText(kOutputItems[row].name);
}
OutputItemCode outputItemCode(int row) {
  return kOutputItems[row].code;
}
std::string_view trackerName(int row) {
  return fieldText(kTrackers[row].name);
}
TrackerCode trackerCode(int row) {
  return kTrackers[row].code;
}

int outputItemRow(OutputItemCode code) {
  return rowOf(kOutputItems, code);
}
int trackerRow(TrackerCode code) {
  return rowOf(kTrackers, code);
}

}  // namespace vantrel
