// The file layer on a POSIX file system: what it refuses to read, how a mapped file that
// shrinks or changes is reported, and what a save does with permissions, links, devices and
// FIFOs.
#include "tests/disk_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <thread>

#include "files/file_system.h"
#include "tests/fake_files.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using test::DiskFiles;
using test::noInput;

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
  EXPECT_EQ(read->damage()->reason, test::kChanged);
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

// The file checked against the inputs is the file replaced: a link that turns to the recording
// while the save runs still sends the file where it pointed when the save began.
TEST_F(DiskFiles, ALinkFollowedOnceIsWhatTheSaveReplaces) {
  put("walk.tmot", {1});
  put("other.c3d", {2});
  fs::create_symlink("other.c3d", dir / "out.c3d");
  Expected<InputBuffer> input = diskFileSystem().readWholeFile(path("walk.tmot"));
  ASSERT_TRUE(input) << input.reason();
  const IsInput isInput = [&](const FileIdentity& file) { return file == input->identity(); };
  Expected<std::unique_ptr<OutputFile>> file =
      diskFileSystem().createForWriting(path("out.c3d"), isInput);
  ASSERT_TRUE(file) << file.reason();
  fs::remove(dir / "out.c3d");
  fs::create_symlink("walk.tmot", dir / "out.c3d");
  const Bytes bytes = {3, 4};
  ASSERT_TRUE((*file)->write(bytes.data(), bytes.size()) && (*file)->close());
  EXPECT_EQ(contentOf("other.c3d"), bytes);
  EXPECT_EQ(contentOf("walk.tmot"), Bytes{1});

  Expected<std::unique_ptr<OutputFile>> late =
      diskFileSystem().createForWriting(path("out.c3d"), isInput);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.reason(), kIsInputReason);
  EXPECT_TRUE(fs::is_symlink(dir / "out.c3d"));
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename());
  }
  return names;
}

// A save works in the folder it opened: moved meanwhile, the folder gets the file, or keeps
// nothing of a save that failed. Until then the new file's name says what it is.
TEST_F(DiskFiles, AFolderMovedDuringASaveGetsTheFileOrNothing) {
  const Bytes bytes = {5, 6, 7};
  for (const bool whole : {true, false}) {
    fs::create_directory(dir / "out");
    {
      Expected<std::unique_ptr<OutputFile>> file =
          diskFileSystem().createForWriting(path("out/walk.c3d"), noInput);
      ASSERT_TRUE(file) << file.reason();
      ASSERT_TRUE((*file)->write(bytes.data(), bytes.size()));
      const std::set<std::string> unfinished = namesIn(dir / "out");
      ASSERT_EQ(unfinished.size(), 1u);
      EXPECT_TRUE(std::regex_match(
          *unfinished.begin(), std::regex(R"(\.walk\.c3d\.vantrel-unfinished\.[0-9a-f]{12}\.tmp)")))
          << *unfinished.begin();
      fs::rename(dir / "out", dir / "moved");
      if (whole) {
        EXPECT_TRUE((*file)->close()) << (*file)->failure();
      }
    }
    EXPECT_EQ(namesIn(dir / "moved"),
              whole ? std::set<std::string>{"walk.c3d"} : std::set<std::string>{});
    if (whole) {
      EXPECT_EQ(contentOf("moved/walk.c3d"), bytes);
    }
    fs::remove_all(dir / "moved");
  }
}

// The kernel's rule for sticky folders that anyone may write, such as /tmp: a link there is
// followed only when it belongs to the folder's owner or to the one who follows it. Giving
// files to other users takes the superuser.
TEST_F(DiskFiles, ALinkPlantedInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "links of other users can only be made by the superuser";
  }
  constexpr uid_t kFolderOwner = 65533;
  constexpr uid_t kStranger = 65534;
  fs::create_directory(dir / "pub");
  ASSERT_EQ(::chown(path("pub").c_str(), kFolderOwner, kFolderOwner), 0);
  ASSERT_EQ(::chmod(path("pub").c_str(), 01777), 0);
  const struct {
    uid_t linkOwner;
    bool followed;
  } cases[] = {{kStranger, false}, {kFolderOwner, true}, {::geteuid(), true}};
  for (const auto& c : cases) {
    put("victim", {1, 2, 3});
    fs::remove(dir / "pub/report.c3d");
    fs::create_symlink("../victim", dir / "pub/report.c3d");
    ASSERT_EQ(::lchown(path("pub/report.c3d").c_str(), c.linkOwner, c.linkOwner), 0);
    const std::string failure = save("pub/report.c3d", {9});
    EXPECT_EQ(failure, c.followed ? "" : "Permission denied") << c.linkOwner;
    EXPECT_EQ(contentOf("victim"), c.followed ? Bytes{9} : (Bytes{1, 2, 3})) << c.linkOwner;
    EXPECT_TRUE(fs::is_symlink(dir / "pub/report.c3d"));
  }
  EXPECT_EQ(namesIn(dir / "pub"), std::set<std::string>{"report.c3d"});
}

// Only the target's own name need fit a folder entry: a temporary name beside it may be as
// long as any, and the whole path as long as the system takes.
TEST_F(DiskFiles, ATargetAsLongAsTheSystemTakesCanBeSaved) {
  constexpr std::size_t kPathLength = 4090;
  constexpr std::size_t kNameLength = 250;
  constexpr std::size_t kMostPerFolder = 200;
  // What the folders below the scratch folder take, each with its slash.
  std::size_t left = kPathLength - dir.string().size() - 1 - kNameLength;
  std::string relative;
  while (left > 0) {
    std::size_t folder = std::min(left - 1, kMostPerFolder);
    // The last folder needs a letter besides its slash.
    if (left - folder - 1 == 1) {
      --folder;
    }
    relative += std::string(folder, 'f') + "/";
    left -= folder + 1;
  }
  fs::create_directories(dir / relative);
  const std::string target = relative + std::string(kNameLength, 'n');
  ASSERT_EQ(path(target).size(), kPathLength);
  EXPECT_EQ(save(target, {1, 2}), "");
  EXPECT_EQ(contentOf(target), (Bytes{1, 2}));
}

}  // namespace
}  // namespace vantrel
