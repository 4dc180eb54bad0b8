// The files that conversions would write, checked before any work against the inputs and
// against each other.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/file_system.h"

namespace vantrel {

struct SettingNames;

// One input and the files made from it.
struct Job {
  std::string input;
  // A path, or the name that stands for standard output.
  std::string output;
  // The output is written straight into standard output, a device, a FIFO or a descriptor,
  // with no room beside it for an events table.
  bool straight = false;
  std::optional<std::string> plot;
  // The second file of the format beside the output (the events table beside a CSV table),
  // and what it is called.
  std::optional<std::string> companion;
  std::string_view companionName;
  // --no-clobber: the files take no existing file's place.
  bool keepExisting = false;
  // How reasons name the options, as the conversion's options do.
  const SettingNames* names = nullptr;
};

// What a save to a path would replace: the file it names now, through links, and the entry
// of a folder it would be. Two saves go to one file when either is the same.
struct SaveTarget {
  std::optional<FileIdentity> file;
  std::optional<FileIdentity> folder;
  // The name within `folder`, or the whole path made plain ("./a//b" is "a/b") when the folder
  // cannot be told; as the system's file systems compare names.
  std::string entry;
};

struct WrittenFile;

// Why a job may not run: a file it would write is an input, which it would destroy, or a file
// that an earlier job writes, which it would replace. Each job is looked up, never compared
// with every other, so that tens of thousands of inputs are checked at once.
class ClashCheck {
 public:
  ClashCheck(const std::vector<Job>& jobs, FileSystem& files);

  // Jobs are to be asked in order: each is checked against those before it.
  std::optional<std::string> refusal(std::size_t job);

  // Tells the inputs as they were when the check began. It is for the saves, which check
  // again what they write: a path may name another file by then.
  IsInput inputs() const;

 private:
  std::optional<std::size_t> inputAt(std::size_t job, const SaveTarget& target) const;
  std::optional<std::size_t> writerOf(const SaveTarget& target) const;
  std::optional<std::string> clash(std::size_t job, const WrittenFile& file,
                                   const SaveTarget& target) const;

  using Entry = std::pair<std::optional<FileIdentity>, std::string>;

  const std::vector<Job>& jobs_;
  FileSystem& files_;
  std::vector<std::optional<FileIdentity>> inputs_;
  // The first job that reads each file.
  std::map<FileIdentity, std::size_t> firstReader_;
  // The first job that writes each file, by what the file is and by where it would be.
  std::map<FileIdentity, std::size_t> writtenFiles_;
  std::map<Entry, std::size_t> writtenEntries_;
};

}  // namespace vantrel
