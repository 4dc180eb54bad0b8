// The files that conversions would write, checked before any work against the inputs and
// against each other.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/file_system.h"

namespace vantrel {

// One input and the files made from it.
struct Job {
  std::string input;
  // A path, or the name that stands for standard output.
  std::string output;
  std::optional<std::string> plot;
};

// What a save to a path would replace: the file it names now, through links, and the entry
// of a folder it would be. Two saves go to one file when either is the same.
struct SaveTarget {
  std::optional<FileIdentity> file;
  std::optional<FileIdentity> folder;
  // The name within `folder`, or the whole path made plain ("./a//b" is "a/b") when the folder
  // cannot be told.
  std::string entry;
};

struct WrittenFile;

// Why a job may not run: a file it would write is an input, which it would destroy, or a file
// that an earlier job writes, which it would replace.
class ClashCheck {
 public:
  ClashCheck(const std::vector<Job>& jobs, FileSystem& files);

  // Jobs are to be asked in order: each is checked against those before it.
  std::optional<std::string> refusal(std::size_t job);

 private:
  std::optional<std::size_t> inputAt(std::size_t job, const SaveTarget& target) const;
  std::optional<std::string> clash(std::size_t job, const WrittenFile& file,
                                   const SaveTarget& target) const;

  const std::vector<Job>& jobs_;
  FileSystem& files_;
  std::vector<std::optional<FileIdentity>> inputs_;
  std::vector<std::pair<SaveTarget, std::size_t>> written_;
};

}  // namespace vantrel
