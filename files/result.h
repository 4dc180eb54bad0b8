// What a file operation gives back: a value, or the reason why there is none, worded as the
// system words it ("No space left on device").
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace vantrel {

struct Failure {
  std::string reason;
  // The errno value behind the reason, when the system gave one, for callers such as Python
  // that raise the system's own kind of error; 0 otherwise.
  int error = 0;
};

// The system's wording of an errno value.
Failure systemFailure(int error);

template <typename T>
class Expected {
 public:
  Expected(T value) : value_(std::move(value)) {}
  Expected(Failure failure) : reason_(std::move(failure.reason)), error_(failure.error) {}

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  const std::string& reason() const { return reason_; }
  int error() const { return error_; }
  // The failure again, for a caller that hands it on.
  Failure failure() const { return {reason_, error_}; }

 private:
  std::optional<T> value_;
  std::string reason_;
  int error_ = 0;
};

}  // namespace vantrel
