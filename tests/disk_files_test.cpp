// The file layer on the real file system, the same on every system: whole files read, every
// byte kept as it is, and a save that replaces its target only when it is whole.
#include "tests/disk_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <set>

#include "tests/fake_files.h"

namespace vantrel {
namespace {

using test::DiskFiles;
using test::noInput;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const InputBuffer& input) {
  return Bytes(input.data(), input.data() + input.length());
}

TEST_F(DiskFiles, ReadsWholeFilesEmptyOnesToo) {
  put("three.bin", {1, 2, 3});
  put("empty.bin", {});
  Expected<InputBuffer> three = diskFileSystem().readWholeFile(path("three.bin"));
  ASSERT_TRUE(three) << three.reason();
  EXPECT_EQ(bytesOf(*three), (Bytes{1, 2, 3}));
  EXPECT_EQ(three->damage(), std::nullopt);
  EXPECT_EQ(three->identity(), diskFileSystem().identify(path("three.bin")));
  Expected<InputBuffer> empty = diskFileSystem().readWholeFile(path("empty.bin"));
  ASSERT_TRUE(empty) << empty.reason();
  EXPECT_EQ(empty->length(), 0u);
  EXPECT_EQ(empty->damage(), std::nullopt);
}

// A layer that translated line ends, or stopped at a Ctrl-Z, would corrupt recordings and C3D
// files alike.
TEST_F(DiskFiles, EveryByteValueIsSavedAndReadAsItIs) {
  Bytes every(256);
  std::iota(every.begin(), every.end(), std::uint8_t{0});
  const Bytes lineEnds = {'\n', '\r', '\n', '\r', 0x1A, '\n', '\n'};
  every.insert(every.end(), lineEnds.begin(), lineEnds.end());
  ASSERT_EQ(save("bytes.c3d", every), "");
  EXPECT_EQ(contentOf("bytes.c3d"), every);
  Expected<InputBuffer> read = diskFileSystem().readWholeFile(path("bytes.c3d"));
  ASSERT_TRUE(read) << read.reason();
  EXPECT_EQ(bytesOf(*read), every);
}

TEST_F(DiskFiles, ASaveReplacesItsTargetOnlyWhenWhole) {
  put("out.c3d", {9, 9});
  // Dropped before it was closed: the old file stays, and nothing else is left.
  EXPECT_EQ(save("out.c3d", {1, 2, 3}, false), "");
  EXPECT_EQ(contentOf("out.c3d"), (Bytes{9, 9}));
  EXPECT_EQ(entries(), std::set<std::string>{"out.c3d"});

  EXPECT_EQ(save("out.c3d", {1, 2, 3}), "");
  EXPECT_EQ(contentOf("out.c3d"), (Bytes{1, 2, 3}));
  EXPECT_EQ(save("new.c3d", {4}), "");
  EXPECT_EQ(contentOf("new.c3d"), (Bytes{4}));
  EXPECT_EQ(entries(), (std::set<std::string>{"new.c3d", "out.c3d"}));
}

// A save that keeps existing files takes the place of none, also of one that appears while it
// is written, and leaves nothing of its own behind.
TEST_F(DiskFiles, ASaveThatKeepsExistingFilesReplacesNone) {
  const auto keepingSave = [&](const std::string& name, const std::function<void()>& meanwhile) {
    Expected<std::unique_ptr<OutputFile>> file =
        diskFileSystem().createForWriting(path(name), noInput);
    EXPECT_TRUE(file) << file.reason();
    (*file)->keepExisting();
    const Bytes bytes = {1, 2, 3};
    EXPECT_TRUE((*file)->write(bytes.data(), bytes.size()));
    meanwhile();
    return (*file)->close() ? std::string() : (*file)->failure();
  };
  EXPECT_EQ(keepingSave("new.c3d", [] {}), "");
  EXPECT_EQ(contentOf("new.c3d"), (Bytes{1, 2, 3}));
  put("there.c3d", {9});
  EXPECT_EQ(keepingSave("there.c3d", [] {}), kExistsReason);
  EXPECT_EQ(keepingSave("late.c3d", [&] { put("late.c3d", {8}); }), kExistsReason);
  EXPECT_EQ(contentOf("there.c3d"), (Bytes{9}));
  EXPECT_EQ(contentOf("late.c3d"), (Bytes{8}));
  EXPECT_EQ(entries(), (std::set<std::string>{"late.c3d", "new.c3d", "there.c3d"}));
}

// Files saved together: a file whose target turned into a folder while it was written cannot
// take its place, and the file put in place before it is taken back, whether it replaced one or
// went where none was.
TEST_F(DiskFiles, FilesSavedTogetherAreAllNewOrAllAsTheyWere) {
  const auto saveTogether = [&](const std::vector<std::string>& names, bool keep,
                                const std::function<void()>& meanwhile) {
    std::vector<std::unique_ptr<OutputFile>> owned;
    std::vector<OutputFile*> files;
    for (const std::string& name : names) {
      Expected<std::unique_ptr<OutputFile>> file =
          diskFileSystem().createForWriting(path(name), noInput);
      EXPECT_TRUE(file) << file.reason();
      if (keep) {
        (*file)->keepExisting();
      }
      const Bytes bytes(name.begin(), name.end());
      EXPECT_TRUE((*file)->write(bytes.data(), bytes.size()));
      files.push_back(file->get());
      owned.push_back(std::move(*file));
    }
    meanwhile();
    return closeTogether(files);
  };
  const auto folderAt = [&](const std::string& name) {
    return [this, name] {
      std::filesystem::create_directory(dir / name);
      put(name + "/inside", {5});
    };
  };
  put("a.csv", {1});
  const ClosedTogether replacing =
      saveTogether({"a.csv", "b.csv", "c.csv"}, false, folderAt("c.csv"));
  EXPECT_EQ(replacing.failed, std::optional<std::size_t>(2));
  EXPECT_TRUE(replacing.notPutBack.empty());
  EXPECT_EQ(contentOf("a.csv"), (Bytes{1}));
  EXPECT_EQ(contentOf("c.csv/inside"), (Bytes{5}));
  EXPECT_EQ(entries(), (std::set<std::string>{"a.csv", "c.csv"}));

  // Keeping existing files, a file that appears meanwhile stops the save as a folder does.
  const ClosedTogether keeping =
      saveTogether({"d.csv", "e.csv"}, true, [this] { put("e.csv", {6}); });
  EXPECT_EQ(keeping.failed, std::optional<std::size_t>(1));
  EXPECT_EQ(keeping.reason, kExistsReason);
  EXPECT_EQ(contentOf("e.csv"), (Bytes{6}));
  EXPECT_EQ(entries(), (std::set<std::string>{"a.csv", "c.csv", "e.csv"}));

  const ClosedTogether done = saveTogether({"a.csv", "b.csv"}, false, [] {});
  EXPECT_EQ(done.failed, std::nullopt);
  EXPECT_TRUE(done.leftBehind.empty());
  EXPECT_EQ(contentOf("a.csv"), (Bytes{'a', '.', 'c', 's', 'v'}));
  EXPECT_EQ(contentOf("b.csv"), (Bytes{'b', '.', 'c', 's', 'v'}));
  EXPECT_EQ(entries(), (std::set<std::string>{"a.csv", "b.csv", "c.csv", "e.csv"}));
}

// A long file is flushed to disk from another thread while it is written.
TEST_F(DiskFiles, ALongSaveIsWholeOrNotThereAtAll) {
  Bytes piece(std::size_t{4} << 20);
  const auto writePieces = [&](bool closeIt) {
    Expected<std::unique_ptr<OutputFile>> file =
        diskFileSystem().createForWriting(path("long"), noInput);
    ASSERT_TRUE(file) << file.reason();
    for (std::uint8_t i = 0; i < 12; ++i) {
      piece.assign(piece.size(), i);
      ASSERT_TRUE((*file)->write(piece.data(), piece.size()));
    }
    EXPECT_EQ(closeIt && (*file)->close(), closeIt);
  };
  writePieces(false);
  EXPECT_TRUE(entries().empty());
  writePieces(true);
  const Bytes saved = contentOf("long");
  ASSERT_EQ(saved.size(), 12 * piece.size());
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(saved[i * piece.size()], i);
    EXPECT_EQ(saved[(i + 1) * piece.size() - 1], i);
  }
}

}  // namespace
}  // namespace vantrel
