// Tests of the file layer on the real file system, in a folder of their own.
#pragma once

#include <memory>
#include <string>

#include "files/file_system.h"
#include "tests/fake_files.h"
#include "tests/scratch_folder.h"

namespace vantrel::test {

class DiskFiles : public ScratchFolder {
 protected:
  // Saves `bytes` to `name` through the file layer; the failure's reason, empty on success.
  std::string save(const std::string& name, const Bytes& bytes, bool closeIt = true) const {
    Expected<std::unique_ptr<OutputFile>> file =
        diskFileSystem().createForWriting(path(name), noInput);
    if (!file) {
      return file.reason();
    }
    if (!(*file)->write(bytes.data(), bytes.size()) || (closeIt && !(*file)->close())) {
      return (*file)->failure();
    }
    return {};
  }
};

}  // namespace vantrel::test
