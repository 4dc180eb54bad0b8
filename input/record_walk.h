// The record walk shared by decoding and the frame source.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "input/progress.h"
#include "input/record_layout.h"

namespace vantrel {

// Calls visit(args...); true unless the visitor returns bool and says false, which stops a walk.
template <typename Visit, typename... Args>
bool visitAndGoOn(Visit& visit, Args&&... args) {
  if constexpr (std::is_same_v<std::invoke_result_t<Visit&, Args...>, bool>) {
    return visit(std::forward<Args>(args)...);
  } else {
    visit(std::forward<Args>(args)...);
    return true;
  }
}

// The part of its step that one walk over the stream makes up: the walk's progress reports run
// from `start` to `start + size` of the step.
struct WalkShare {
  double start;
  double size;
};

// The record stream and where its values lie.
struct RecordStream {
  std::span<const std::uint8_t> bytes;
  const RecordLayout& layout;
};

// Out of line, so that the walk's loop stays as small as the compiler inlined it.
[[gnu::noinline]] inline bool reportWalk(const ProgressHook& progress, WalkShare share,
                                         std::uint32_t offset, std::uint32_t length) {
  return progress(share.start + share.size * offset / length);
}

// Calls visit(record, slot, sensorNumber) for each present slot of each record start: records in
// stream order, slots 0, 1, 2 within a record. afterSlotZero(record) runs once per record, right
// after its slot 0 whether present or not, for what belongs to the record rather than to one
// sensor: the stylus and sync events. Where no record begins, the walk moves on by one byte. A
// visitor that returns bool stops the walk by returning false. Every kProgressStride bytes the
// walk reports its share to the progress hook; false when the hook stopped it.
// One loop over records and slots: with the slot loop nested in a record walk of its own, the
// compiler no longer inlined the point writer's walk, and files were built 10 to 30% slower.
template <typename Visit, typename AfterSlotZero>
bool forEachSensorSlot(const RecordStream& stream, const ProgressHook& progress, WalkShare share,
                       Visit&& visit, AfterSlotZero&& afterSlotZero) {
  const RecordLayout& layout = stream.layout;
  if (layout.recordSize <= 0) {
    return true;
  }
  const RecordStartTest test(layout.trackerCode);
  const std::uint64_t size = static_cast<std::uint64_t>(layout.recordSize);
  const std::uint8_t* bytes = stream.bytes.data();
  const auto length = static_cast<std::uint32_t>(stream.bytes.size());
  // Without a hook the walk never reaches a report.
  std::uint64_t nextReport = progress ? 0 : length;
  std::uint32_t offset = 0;
  while (offset + size <= length) {
    if (offset >= nextReport) {
      if (!reportWalk(progress, share, offset, length)) {
        return false;
      }
      nextReport = std::uint64_t{offset} + kProgressStride;
    }
    if (!test.startsAt(bytes, length, offset)) {
      ++offset;
      continue;
    }
    const std::uint8_t* record = bytes + offset;
    const std::uint32_t present = presentSlots(layout, record);
    for (int k = 0; k < kSlotCount; ++k) {
      if ((present & (1u << k)) != 0 &&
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
bool forEachSensorSlot(const RecordStream& stream, const ProgressHook& progress, WalkShare share,
                       Visit&& visit) {
  return forEachSensorSlot(stream, progress, share, visit, [](const std::uint8_t*) {});
}

// Walks a cursor over the sorted sensor numbers; each wrap completes a frame.
class FrameCursor {
 public:
  explicit FrameCursor(const std::vector<std::uint32_t>& sensors) : sensors_(sensors) {}

  // Moves the cursor past sensor `number`, calling skipped(index) for each sensor it passes
  // over first, then reached(index) for the number's own; completedFrames() is then the frame
  // of that sensor. Returns the number's index, or -1 when it is not listed.
  template <typename Skipped, typename Reached>
  int passSensor(std::uint32_t number, Skipped&& skipped, Reached&& reached) {
    const int index = indexOf(number);
    if (index < 0) {
      return -1;
    }
    while (cursor_ != index) {
      skipped(cursor_);
      advance();
    }
    reached(index);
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
