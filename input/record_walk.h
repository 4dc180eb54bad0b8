// The record walk shared by decoding and the point-data writer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "input/c3d_stream.h"
#include "input/record_layout.h"

namespace vantrel {

// Calls visit(args...); true unless the visitor returns bool and says false, which stops a walk.
template <typename Visit, typename... Args>
bool visitAndGoOn(Visit& visit, Args... args) {
  if constexpr (std::is_same_v<std::invoke_result_t<Visit&, Args...>, bool>) {
    return visit(args...);
  } else {
    visit(args...);
    return true;
  }
}

// The part of its step that one walk over the stream makes up: the walk's progress reports run
// from `start` to `start + size` of the step.
struct WalkShare {
  double start;
  double size;
};

// Out of line, so that the walk's loop stays as small as the compiler inlined it.
[[gnu::noinline]] inline bool reportWalk(const C3DStream& converter, WalkShare share,
                                         std::uint32_t offset) {
  return converter.reportProgress(share.start + share.size * offset / converter.streamLength);
}

// Calls visit(record, slot, sensorNumber) for each present slot of each record start: records in
// stream order, slots 0, 1, 2 within a record. afterSlotZero(record) runs once per record, right
// after its slot 0 whether present or not, for what belongs to the record rather than to one
// sensor: the stylus and sync events. Where no record begins, the walk moves on by one byte. A
// visitor that returns bool stops the walk by returning false. Every kProgressStride bytes the
// walk reports its share to the converter's progress hook; false when the hook stopped it.
// One loop over records and slots: with the slot loop nested in a record walk of its own, the
// compiler no longer inlined the point writer's walk, and files were built 10 to 30% slower.
template <typename Visit, typename AfterSlotZero>
bool forEachSensorSlot(const C3DStream& converter, WalkShare share, Visit&& visit,
                       AfterSlotZero&& afterSlotZero) {
  const RecordLayout& layout = converter.recordLayout;
  if (layout.recordSize <= 0) {
    return true;
  }
  const RecordStartTest test(layout.trackerCode);
  const std::uint64_t size = static_cast<std::uint64_t>(layout.recordSize);
  const std::uint32_t length = converter.streamLength;
  // Without a hook the walk never reaches a report.
  std::uint64_t nextReport = converter.progress ? 0 : length;
  std::uint32_t offset = 0;
  while (offset + size <= length) {
    if (offset >= nextReport) {
      if (!reportWalk(converter, share, offset)) {
        return false;
      }
      nextReport = std::uint64_t{offset} + kProgressStride;
    }
    if (!test.startsAt(converter.streamBytes, length, offset)) {
      ++offset;
      continue;
    }
    const std::uint8_t* record = converter.streamBytes + offset;
    const std::uint32_t slots = presentSlots(layout, record);
    for (int k = 0; k < kSlotCount; ++k) {
      if ((slots & (1u << k)) != 0 &&
          !visitAndGoOn(visit, record, k, slotSensorNumber(layout, record, k))) {
        return true;
      }
      if (k == 0) {
        afterSlotZero(record);
      }
    }
    offset += static_cast<std::uint32_t>(size);
  }
  return true;
}

template <typename Visit>
bool forEachSensorSlot(const C3DStream& converter, WalkShare share, Visit&& visit) {
  return forEachSensorSlot(converter, share, visit, [](const std::uint8_t*) {});
}

// Walks a cursor over the sorted sensor numbers; each wrap completes a frame.
class FrameCursor {
 public:
  explicit FrameCursor(const std::vector<std::uint32_t>& sensors) : sensors_(sensors) {}

  // Moves the cursor past sensor `number`, calling skipped(index) for each sensor it passes
  // over first. Returns the number's index, or -1 when it is not listed.
  template <typename Skipped>
  int passSensor(std::uint32_t number, Skipped&& skipped) {
    const int index = indexOf(number);
    if (index < 0) {
      return -1;
    }
    while (cursor_ != index) {
      skipped(cursor_);
      advance();
    }
    advance();
    return index;
  }

  std::int32_t completedFrames() const { return frames_; }

 private:
  int indexOf(std::uint32_t number) const {
    if (sensors_[static_cast<std::size_t>(cursor_)] == number) {
      return cursor_;
    }
    const auto found = std::find(sensors_.begin(), sensors_.end(), number);
    return found == sensors_.end() ? -1 : static_cast<int>(found - sensors_.begin());
  }

  void advance() {
    if (++cursor_ == static_cast<int>(sensors_.size())) {
      cursor_ = 0;
      ++frames_;
    }
  }

  const std::vector<std::uint32_t>& sensors_;
  int cursor_ = 0;
  std::int32_t frames_ = 0;
};

}  // namespace vantrel
