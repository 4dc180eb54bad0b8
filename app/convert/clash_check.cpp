#include "app/convert/clash_check.h"

#include <filesystem>
#include <string_view>

#include "app/convert/convert_command.h"
#include "app/file_names.h"
#include "files/paths.h"

namespace vantrel {

// A file that a job writes, and the option that names it.
struct WrittenFile {
  std::string_view kind;
  std::string_view option;
  std::string path;
};

namespace {

SaveTarget targetOf(FileSystem& files, const std::string& path) {
  const std::filesystem::path plain = pathOf(path).lexically_normal();
  const std::filesystem::path folder = plain.has_parent_path() ? plain.parent_path() : ".";
  SaveTarget target{files.identify(path), files.identify(utf8Of(folder)), utf8Of(plain.filename())};
  if (!target.folder) {
    target.entry = utf8Of(plain);
  }
  return target;
}

bool sameFile(const SaveTarget& a, const SaveTarget& b) {
  return (a.file && a.file == b.file) || (a.folder == b.folder && a.entry == b.entry);
}

std::vector<WrittenFile> writtenFiles(const Job& job) {
  std::vector<WrittenFile> written;
  if (job.output != kStandardOutputName) {
    written.push_back({"output", "-o", job.output});
  }
  if (job.plot) {
    written.push_back({"plot", "--plot", *job.plot});
  }
  return written;
}

}  // namespace

ClashCheck::ClashCheck(const std::vector<Job>& jobs, FileSystem& files)
    : jobs_(jobs), files_(files) {
  for (const Job& job : jobs) {
    inputs_.push_back(files.identify(job.input));
  }
}

std::optional<std::string> ClashCheck::refusal(std::size_t job) {
  std::optional<std::string> reason;
  for (const WrittenFile& file : writtenFiles(jobs_[job])) {
    const SaveTarget target = targetOf(files_, file.path);
    if (!reason) {
      reason = clash(job, file, target);
    }
    written_.emplace_back(target, job);
  }
  return reason;
}

// The input that is the target, the job's own first.
std::optional<std::size_t> ClashCheck::inputAt(std::size_t job, const SaveTarget& target) const {
  const auto isTarget = [&](std::size_t i) { return inputs_[i] && inputs_[i] == target.file; };
  if (isTarget(job)) {
    return job;
  }
  for (std::size_t i = 0; i < inputs_.size(); ++i) {
    if (isTarget(i)) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<std::string> ClashCheck::clash(std::size_t job, const WrittenFile& file,
                                             const SaveTarget& target) const {
  const std::string what = "the " + std::string(file.kind) + " " + quotedName(file.path);
  if (const std::optional<std::size_t> input = inputAt(job, target)) {
    const std::string whose =
        *input == job ? "the input itself" : "the input " + quotedName(jobs_[*input].input);
    return what + " is " + whose + "; name another with " + std::string(file.option);
  }
  for (const auto& [other, otherJob] : written_) {
    if (sameFile(other, target)) {
      return what + " is also written for " + quotedName(jobs_[otherJob].input);
    }
  }
  return std::nullopt;
}

}  // namespace vantrel
