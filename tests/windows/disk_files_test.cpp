// The file layer on Windows: UTF-8 names of any script, devices and folders refused as input,
// a recording that no one can change while it is open, and saves that replace their target
// in one step or leave it as it was.
#include "tests/disk_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "files/paths.h"
#include "files/windows/system_text.h"
#include "tests/fake_files.h"

namespace vantrel {
namespace {

using test::DiskFiles;
using test::noInput;
using Bytes = std::vector<std::uint8_t>;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The system's own words, which differ between its versions and languages.
std::string reasonOf(DWORD error) {
  return windowsFailure(error).reason;
}

// A handle held open as another program would, closed at the end of the test.
class OtherProgram {
 public:
  OtherProgram(const std::string& path, DWORD access, DWORD share)
      : handle_(::CreateFileW(pathOf(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OtherProgram() {
    if (opened()) {
      ::CloseHandle(handle_);
    }
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  bool opened() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

class WindowsFiles : public DiskFiles {
 protected:
  // The scratch folder's path joined with a UTF-8 name, which std::filesystem would read in
  // the system's code page.
  std::string utf8Path(const std::string& name) const { return utf8Of(dir) + "\\" + name; }
};

TEST_F(WindowsFiles, ARecordingInAFolderOfAnyScriptOpensAndSaves) {
  const std::string folder = utf8Path("Aufnahmen Ünïcödé 日本語 Ελληνικά");
  const std::string recording = folder + "\\walk ü.tmot";
  const std::string output = folder + "\\sub\\walk ü.c3d";
  ASSERT_EQ(diskFileSystem().makeFolder(folder + "\\sub"), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(pathOf(folder) / L"sub"));
  std::ofstream(pathOf(recording), std::ios::binary) << "data";

  Expected<InputBuffer> read = diskFileSystem().readWholeFile(recording);
  ASSERT_TRUE(read) << read.reason();
  EXPECT_EQ(std::string(read->data(), read->data() + read->length()), "data");
  EXPECT_EQ(read->identity(), diskFileSystem().identify(recording));
  Expected<std::unique_ptr<OutputFile>> file = diskFileSystem().createForWriting(output, noInput);
  ASSERT_TRUE(file) << file.reason();
  ASSERT_TRUE((*file)->write(read->data(), read->length()) && (*file)->close())
      << (*file)->failure();
  EXPECT_EQ(std::filesystem::file_size(pathOf(output)), 4u);
}

TEST_F(WindowsFiles, ReadingRefusesWhatIsNotARegularFileAtOnce) {
  std::filesystem::create_directory(dir / "folder");
  const HANDLE pipe = ::CreateNamedPipeW(L"\\\\.\\pipe\\vantrel-test", PIPE_ACCESS_INBOUND,
                                         PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {path("missing.tmot"), reasonOf(ERROR_FILE_NOT_FOUND)},
      {path("missing/walk.tmot"), reasonOf(ERROR_PATH_NOT_FOUND)},
      {path("folder"), "Is a folder, not a regular file"},
      {"NUL", "Is a device, not a regular file"},
      {"CON", "Is a device, not a regular file"},
      {path("COM1"), "Is a device, not a regular file"},
      // Opening a pipe for reading would wait for a writer.
      {"\\\\.\\pipe\\vantrel-test", "Is a pipe, not a regular file"},
  };
  for (const auto& c : cases) {
    Expected<InputBuffer> read = diskFileSystem().readWholeFile(c.path);
    ASSERT_FALSE(read) << c.path;
    EXPECT_EQ(read.reason(), c.reason) << c.path;
  }
  ::CloseHandle(pipe);
}

// Nothing can change the recording while it is open, so it needs no watching.
TEST_F(WindowsFiles, AnOpenRecordingIsSharedWithReadersAlone) {
  put("walk.tmot", {1, 2, 3});
  {
    Expected<InputBuffer> read = diskFileSystem().readWholeFile(path("walk.tmot"));
    ASSERT_TRUE(read) << read.reason();
    EXPECT_TRUE(OtherProgram(path("walk.tmot"), GENERIC_READ, kShareAll).opened());
    // The window opens the recording it shows again to start over.
    Expected<InputBuffer> again = diskFileSystem().readWholeFile(path("walk.tmot"));
    ASSERT_TRUE(again) << again.reason();
    EXPECT_FALSE(OtherProgram(path("walk.tmot"), GENERIC_WRITE, kShareAll).opened());
    EXPECT_FALSE(::DeleteFileW(pathOf(path("walk.tmot")).c_str()));
    EXPECT_EQ(save("walk.tmot", {9}), reasonOf(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(read->damage(), std::nullopt);
    EXPECT_EQ(Bytes(read->data(), read->data() + read->length()), (Bytes{1, 2, 3}));
  }
  EXPECT_EQ(save("walk.tmot", {9}), "");
  // A recording that its program still writes cannot be opened.
  const OtherProgram recorder(path("walk.tmot"), GENERIC_WRITE, FILE_SHARE_READ);
  ASSERT_TRUE(recorder.opened());
  Expected<InputBuffer> read = diskFileSystem().readWholeFile(path("walk.tmot"));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.reason(), reasonOf(ERROR_SHARING_VIOLATION));
}

// What the system raises when a page of a mapped file cannot be read, as a network drive that
// goes away would make it do: Windows an in-page error, Wine an access violation. A raised one
// continues as the hardware's would.
void raiseReadFault(DWORD code, const std::uint8_t* address) {
  constexpr ULONG_PTR kRead = 0;
  // STATUS_DEVICE_DATA_ERROR, the cause an in-page error carries, which windows.h does not name.
  constexpr ULONG_PTR kDeviceDataError = 0xC000009C;
  const ULONG_PTR information[] = {kRead, reinterpret_cast<ULONG_PTR>(address), kDeviceDataError};
  ::RaiseException(code, 0, std::size(information), information);
}

// The read goes on with zeros and the conversion learns why its bytes cannot be trusted.
TEST_F(WindowsFiles, ARecordingThatCannotBeReadAnyMoreIsDamagedNotFatal) {
  const Bytes bytes(3 * 65536 + 5, 0x5A);
  put("walk.tmot", bytes);
  for (const DWORD code : {EXCEPTION_IN_PAGE_ERROR, EXCEPTION_ACCESS_VIOLATION}) {
    Expected<InputBuffer> read = diskFileSystem().readWholeFile(path("walk.tmot"));
    Expected<InputBuffer> other = diskFileSystem().readWholeFile(path("walk.tmot"));
    ASSERT_TRUE(read) << read.reason();
    ASSERT_TRUE(other) << other.reason();

    raiseReadFault(code, read->data() + 70000);
    ASSERT_TRUE(read->damage()) << code;
    EXPECT_EQ(read->damage()->reason, "The file could not be read while it was being read");
    EXPECT_TRUE(std::all_of(read->data(), read->data() + read->length(),
                            [](std::uint8_t byte) { return byte == 0; }));
    // Another view of the file is left as it was.
    EXPECT_EQ(other->damage(), std::nullopt);
    EXPECT_EQ(Bytes(other->data(), other->data() + other->length()), bytes);
  }
}

// How the command line tells that an output would destroy an input.
TEST_F(WindowsFiles, EverySpellingOfAPathHasTheFilesIdentity) {
  put("walk.tmot", {1});
  put("other.tmot", {1});
  const std::optional<FileIdentity> walk = diskFileSystem().identify(path("walk.tmot"));
  ASSERT_TRUE(walk);
  std::string forward = path("walk.tmot");
  std::replace(forward.begin(), forward.end(), '\\', '/');
  for (const std::string& spelling : {path("WALK.TMOT"), forward, path("folder\\..\\walk.tmot")}) {
    EXPECT_EQ(diskFileSystem().identify(spelling), walk) << spelling;
  }
  EXPECT_NE(diskFileSystem().identify(path("other.tmot")), walk);
  EXPECT_EQ(diskFileSystem().identify(path("missing.tmot")), std::nullopt);
  EXPECT_EQ(diskFileSystem().identify("NUL"), std::nullopt);
}

// Each failure says why, and leaves the target as it was and no file of its own behind.
TEST_F(WindowsFiles, ASaveThatCannotReplaceItsTargetLeavesItAlone) {
  put("read-only.c3d", {9});
  ASSERT_TRUE(::SetFileAttributesW(pathOf(path("read-only.c3d")).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(save("read-only.c3d", {1}), reasonOf(ERROR_ACCESS_DENIED));
  // The folder is removed after the test, which a read-only file would stop.
  ::SetFileAttributesW(pathOf(path("read-only.c3d")).c_str(), FILE_ATTRIBUTE_NORMAL);
  put("locked.c3d", {9});
  {
    const OtherProgram locker(path("locked.c3d"), GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(locker.opened());
    EXPECT_EQ(save("locked.c3d", {1}), reasonOf(ERROR_SHARING_VIOLATION));
  }
  put("taken.c3d", {9});
  {
    Expected<std::unique_ptr<OutputFile>> file =
        diskFileSystem().createForWriting(path("taken.c3d"), noInput);
    ASSERT_TRUE(file) << file.reason();
    ASSERT_TRUE((*file)->write(std::vector<std::uint8_t>{1, 2}.data(), 2));
    // Another program opens the target between the start and the end of the save.
    const OtherProgram locker(path("taken.c3d"), GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(locker.opened());
    EXPECT_FALSE((*file)->close());
    EXPECT_FALSE((*file)->failure().empty());
  }
  std::filesystem::create_directory(dir / "folder");
  EXPECT_EQ(save("folder", {1}), "Is a folder, not a regular file");
  EXPECT_EQ(save("missing\\out.c3d", {1}), reasonOf(ERROR_PATH_NOT_FOUND));
  for (const std::string name : {"read-only.c3d", "locked.c3d", "taken.c3d"}) {
    EXPECT_EQ(contentOf(name), (Bytes{9})) << name;
  }
  // Wine's ReplaceFileW leaves a name it reserved ("rf*.tmp") when it fails: the check is for
  // the save's own file, named after its target.
  for (const std::string& name : entries()) {
    EXPECT_FALSE(name.starts_with(".")) << name;
  }
}

TEST_F(WindowsFiles, ADeviceIsWrittenStraightInto) {
  EXPECT_EQ(save("NUL", {1, 2, 3}), "");
  EXPECT_TRUE(entries().empty());
}

TEST_F(WindowsFiles, MakingAFolderThatIsThereAlreadyDoesNothing) {
  ASSERT_EQ(diskFileSystem().makeFolder(path("a/b/c")), std::nullopt);
  EXPECT_EQ(diskFileSystem().makeFolder(path("a\\b\\")), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a" / "b" / "c"));
  put("file", {1});
  EXPECT_TRUE(diskFileSystem().makeFolder(path("file/sub")));
}

// Wine's ReplaceFileW refuses a name relative to the current folder ("Directory name invalid"):
// the save hands it full paths.
TEST_F(WindowsFiles, ATargetNamedFromTheCurrentFolderIsReplaced) {
  std::filesystem::create_directory(dir / "out");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  for (const std::string name : {"walk.c3d", "out/x.c3d", "out\\y.c3d"}) {
    for (const int round : {1, 2}) {
      Expected<std::unique_ptr<OutputFile>> file = diskFileSystem().createForWriting(name, noInput);
      ASSERT_TRUE(file) << file.reason();
      const auto byte = static_cast<std::uint8_t>(round);
      EXPECT_TRUE((*file)->write(&byte, 1) && (*file)->close())
          << name << ": " << (*file)->failure();
    }
  }
  std::filesystem::current_path(before);
  for (const std::string name : {"walk.c3d", "out/x.c3d", "out/y.c3d"}) {
    EXPECT_EQ(contentOf(name), (Bytes{2})) << name;
  }
}

TEST(ComparedName, IgnoresCaseAsWindowsFileSystemsDo) {
  EXPECT_EQ(comparedName("Walk.C3D"), comparedName("walk.c3d"));
  EXPECT_EQ(comparedName("\xc3\x84rger.c3d"), comparedName("\xc3\xa4rger.c3d"));
  EXPECT_NE(comparedName("walk1.c3d"), comparedName("walk2.c3d"));
}

}  // namespace
}  // namespace vantrel
