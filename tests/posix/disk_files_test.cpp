// The file layer on a POSIX file system: what it refuses to read, how a mapped file that
// shrinks or changes is reported, and what a save does with permissions, links, devices and
// FIFOs.
#include "tests/disk_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "files/file_system.h"
#include "tests/fake_files.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using testing::DiskFiles;

TEST_F(DiskFiles, ReadingRefusesWhatIsNotARegularFileAtOnce) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {path("missing.tmot"), "No such file or directory"},
      {path("folder"), "Is a directory"},
      // Opening a FIFO for reading would wait for a writer for ever.
      {path("fifo"), "Is a FIFO, not a regular file"},
      {"/dev/null", "Is a device, not a regular file"},
  };
  for (const auto& c : cases) {
    Expected<InputBuffer> read = diskFileSystem().readWholeFile(c.path);
    ASSERT_FALSE(read) << c.path;
    EXPECT_EQ(read.reason(), c.reason);
  }
}

// A mapped file that shrinks would end the program at the next read of a lost page.
TEST_F(DiskFiles, AFileThatShrinksWhileMappedReadsAsZerosAndIsReported) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  put("shrinking.bin", Bytes(3 * page, 0xAB));
  Expected<InputBuffer> read = diskFileSystem().readWholeFile(path("shrinking.bin"));
  ASSERT_TRUE(read) << read.reason();
  ASSERT_EQ(read->data()[2 * page], 0xAB);
  fs::resize_file(dir / "shrinking.bin", 100);
  const volatile std::uint8_t* lost = read->data() + 2 * page + 5;
  EXPECT_EQ(*lost, 0);
  ASSERT_TRUE(read->damage());
  EXPECT_EQ(read->damage()->reason, "The file shrank or could not be read while it was being read");
}

TEST_F(DiskFiles, AFileThatChangesWhileMappedIsReported) {
  put("changing.bin", {1, 2, 3});
  Expected<InputBuffer> read = diskFileSystem().readWholeFile(path("changing.bin"));
  ASSERT_TRUE(read) << read.reason();
  const struct timespec later[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path("changing.bin").c_str(), later, 0), 0);
  ASSERT_TRUE(read->damage());
  EXPECT_EQ(read->damage()->reason, testing::kChanged);
}

TEST_F(DiskFiles, ASaveGivesTheReplacedFilesPermissionBitsAndANewOneTheUsual) {
  put("out.c3d", {9, 9});
  ASSERT_EQ(::chmod(path("out.c3d").c_str(), 0640), 0);
  EXPECT_EQ(save("out.c3d", {1, 2, 3}), "");
  EXPECT_EQ(fs::status(dir / "out.c3d").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(save("new.c3d", {4}), "");
  struct stat made;
  ASSERT_EQ(::stat(path("new.c3d").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0666 & ~mask);
}

TEST_F(DiskFiles, ASymlinkKeepsPointingAtTheReplacedFile) {
  put("real.c3d", {9});
  fs::create_directory(dir / "sub");
  fs::create_symlink("../real.c3d", dir / "sub" / "relative");
  fs::create_symlink(dir / "sub" / "relative", dir / "absolute");
  fs::create_symlink("missing.c3d", dir / "dangling");
  EXPECT_EQ(save("absolute", {1, 2}), "");
  EXPECT_TRUE(fs::is_symlink(dir / "absolute"));
  EXPECT_TRUE(fs::is_symlink(dir / "sub" / "relative"));
  EXPECT_EQ(contentOf("real.c3d"), (Bytes{1, 2}));
  // A link to nothing yet makes its target, as writing through it would.
  EXPECT_EQ(save("dangling", {3}), "");
  EXPECT_EQ(contentOf("missing.c3d"), (Bytes{3}));

  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");
  EXPECT_EQ(save("loop-a", {1}), "Too many levels of symbolic links");
}

TEST_F(DiskFiles, DevicesAndFifosAreWrittenStraightIntoAndNeverRemoved) {
  fs::create_symlink("/dev/full", dir / "full");
  EXPECT_EQ(save("full", {1, 2, 3}), "No space left on device");
  EXPECT_TRUE(fs::is_symlink(dir / "full"));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  fs::create_symlink("/dev/null", dir / "null");
  EXPECT_EQ(save("null", {1, 2, 3}), "");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  Bytes received;
  std::thread reader([&] {
    std::ifstream in(dir / "fifo", std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), {});
  });
  EXPECT_EQ(save("fifo", {5, 6, 7}), "");
  reader.join();
  EXPECT_EQ(received, (Bytes{5, 6, 7}));
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_EQ(entries(), (std::set<std::string>{"fifo", "full", "null"}));
}

TEST_F(DiskFiles, ATargetThatCannotBeWrittenSaysWhy) {
  fs::create_directory(dir / "folder");
  EXPECT_EQ(save("folder", {1}), "Is a directory");
  EXPECT_EQ(save("no/such/folder.c3d", {1}), "No such file or directory");
  EXPECT_EQ(entries(), std::set<std::string>{"folder"});
}

}  // namespace
}  // namespace vantrel
