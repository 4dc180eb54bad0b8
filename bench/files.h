// Files that the benchmarks write into their scratch folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::bench {

// One fwrite of all the bytes into a new file.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// The same, then fsync: the bytes on disk, as a save leaves them.
bool writeFileToDisk(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Removes `path`, then writes and removes a file as long as `bytes` next to it, so that a timed
// write gets page-cache pages the system has handed out before: on a virtual machine the first
// touch of memory can cost more than the write itself, which would swamp both a baseline and
// the write measured against it.
void clearForWrite(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace vantrel::bench
