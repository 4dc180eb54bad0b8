// A folder of its own for each test that works on real files, emptied before and removed
// after the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace vantrel::test {

// The whole file; empty when it cannot be read.
inline std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ScratchFolder : public ::testing::Test {
 protected:
  using Bytes = std::vector<std::uint8_t>;

  ScratchFolder()
      : dir(std::filesystem::path(::testing::TempDir()) /
            ("vantrel_" +
             std::string(
                 ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~ScratchFolder() override { std::filesystem::remove_all(dir); }

  std::string path(const std::string& name) const { return (dir / name).string(); }

  void put(const std::string& name, const Bytes& bytes) const {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  Bytes contentOf(const std::string& name) const { return readFile(dir / name); }

  // The folder's entries: a save must never leave a temporary file behind.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  const std::filesystem::path dir;
};

}  // namespace vantrel::test
