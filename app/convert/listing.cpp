/*
 * Prints two plain-text tables, one of trackers and one of output items. Both are built the same
 * way: a header row, then a row of strings per catalogue entry, all gathered before anything is
 * printed, because a column's width depends on its longest cell. Names, codes and sizes come from
 * the catalogue, while the descriptions of the items are kept here. A cell with nothing to say
 * holds a dash, so the columns stay in step.
 */
#include "app/convert/listing.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "input/catalogue.h"
#include "input/rate_text.h"
#include "input/record_layout.h"

namespace vantrel {

namespace {

struct ItemMeaning {
  OutputItemCode code;
  std::string_view holds;
};

constexpr ItemMeaning kItemMeanings[] = {
    {ODATA_SPACE, "a separator; not read"},
    {ODATA_CRLF, "a line end; not read"},
    {ODATA_POS, "the position: X, Y and Z"},
    {ODATA_POS_EP, "the position, read as ODATA_POS"},
    {ODATA_ORI, "the orientation as three Euler angles"},
    {ODATA_ORI_EP, "the orientation, read as ODATA_ORI"},
    {ODATA_DIRCOS, "the orientation as nine direction cosines"},
    {ODATA_QTRN, "the orientation as a quaternion"},
    {ODATA_TIMESTAMP, "a time stamp; not read"},
    {ODATA_FRAMECOUNT, "a frame counter; not read"},
    {ODATA_STYLUS, "the stylus switch: its presses and releases become events"},
    {ODATA_EXTSYNC, "the external sync input: its changes become events"},
    {ODATA_DIGIO, "digital inputs; not read"},
    {ODATA_WX_STYLUS, "the stylus switch of Wendrix records"},
    {ODATA_WX_RPOS, "not supported: a list that holds it cannot be processed"},
    {ODATA_WX_RPOS_EP, "not supported, as ODATA_WX_RPOS"},
};

constexpr std::string_view kNone = "-";
constexpr std::string_view kUnknownNote =
    "Unknown stands for a recording whose tracker is not known: it converts nothing.\n"
    "Name the tracker, or try --detect.\n";
// A hub's record is fixed whatever the items: its second item chooses the orientation alone.
constexpr std::string_view kHubItems = "(a fixed record of up to 3 sensors)";

// An item missing from kItemMeanings shows a dash instead of failing, so an item added to the
// catalogue needs its own row in that table to be described.
std::string_view holds(OutputItemCode code) {
  const auto found = std::ranges::find(kItemMeanings, code, &ItemMeaning::code);
  return found == std::end(kItemMeanings) ? kNone : found->holds;
}

// The unknown tracker and the hubs are settled first, since for them a list of default items would
// tell the user nothing or mislead. The others get their items joined by commas without spaces.
std::string itemList(const TrackerEntry& tracker) {
  if (tracker.code == kUnknownTracker) {
    return std::string(kNone);
  }
  if (tracker.form == RecordForm::Hub) {
    return std::string(kHubItems);
  }
  const std::span<const OutputItemCode> items = tracker.defaultItems;
  std::string list;
  for (const OutputItemCode item : items) {
    list.append(list.empty() ? "" : ",").append(outputItemText(item));
  }
  return list;
}

std::string recordBytes(const TrackerEntry& tracker) {
  if (tracker.code == kUnknownTracker) {
    return std::string(kNone);
  }
  // The size is worked out from the default items through the record layout, not stored, so it
  // follows a change to those items. No layout gives a dash.
  const std::optional<RecordLayout> layout = recordLayoutFor(
      tracker.code, {tracker.defaultItems.begin(), tracker.defaultItems.end()}, nullptr);
  return layout ? std::to_string(layout->recordSize) : std::string(kNone);
}

std::string usualRate(const TrackerEntry& tracker) {
  if (!tracker.rateText) {
    return std::string(kNone);
  }
  // The cast drops a fraction: a rate of 119.88 would show as 119 Hz.
  std::string rate = std::to_string(static_cast<int>(rateOrZero(*tracker.rateText)));
  return rate.append(" Hz");
}

// Rows of cells, the first the header, in columns as wide as their widest cell; the last
// column is not padded.
void printColumns(std::ostream& out, const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const std::vector<std::string>& row : rows) {
    // Rows may differ in length: the widths grow to the longest row so far, never shrink, and new
    // columns start at zero.
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t column = 0; column < row.size(); ++column) {
      // Widths count bytes, which match screen columns for ASCII text such as the descriptions
      // above.
      widths[column] = std::max(widths[column], row[column].size());
    }
  }
  for (const std::vector<std::string>& row : rows) {
    for (std::size_t column = 0; column < row.size(); ++column) {
      const bool last = column + 1 == row.size();
      // Two spaces part the widest cell from the next column. Where the widest is 7 bytes, a cell
      // of 4 gets 7 + 2 - 4 = 5 spaces. The subtraction cannot wrap, as the first pass made each
      // width at least the size of its cells.
      out << row[column]
          << (last ? std::string("\n") : std::string(widths[column] + 2 - row[column].size(), ' '));
    }
  }
}

}  // namespace

void printTrackers(std::ostream& out) {
  std::vector<std::vector<std::string>> rows = {
      {"TRACKER", "CODE", "USUAL RATE", "RECORD BYTES", "DEFAULT ITEMS"}};
  for (int row = 0; row < kTrackerCount; ++row) {
    const TrackerEntry& tracker = trackerOf(trackerCode(row));
    rows.push_back({tracker.name, std::to_string(tracker.code), usualRate(tracker),
                    recordBytes(tracker), itemList(tracker)});
  }
  printColumns(out, rows);
  out << "\n" << kUnknownNote;
}

void printItems(std::ostream& out) {
  std::vector<std::vector<std::string>> rows = {{"ITEM", "CODE", "BYTES", "HOLDS"}};
  for (int row = 0; row < kOutputItemCount; ++row) {
    const OutputItemCode code = outputItemCode(row);
    const std::optional<std::uint32_t> size = outputItemSize(code);
    rows.push_back({std::string(outputItemName(row)), std::to_string(code),
                    size ? std::to_string(*size) : std::string(kNone), std::string(holds(code))});
  }
  printColumns(out, rows);
}

}  // namespace vantrel
