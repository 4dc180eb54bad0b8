#include "files/file_system.h"

#include <system_error>

namespace vantrel {

Failure systemFailure(int error) {
  return {std::generic_category().message(error)};
}

InputBuffer::InputBuffer(std::unique_ptr<InputSource> source, FileIdentity identity)
    : source_(std::move(source)), bytes_(source_->bytes()), identity_(identity) {}

std::optional<Failure> InputBuffer::damage() const {
  return source_ ? source_->damage() : std::nullopt;
}

bool OutputFile::fail(Failure failure) {
  if (failure_.empty()) {
    failure_ = std::move(failure.reason);
  }
  return false;
}

}  // namespace vantrel
