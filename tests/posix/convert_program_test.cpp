// vantrel-convert as a program on the real file system: exit statuses, and what a file-size
// limit, a signal part way through a save, a FIFO or a full standard output do to the files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>

#include "tests/scratch_folder.h"
#include "tests/test_support.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::at;
using Bytes = std::vector<std::uint8_t>;

// Ends a child that hangs, so that a test fails instead of waiting for ever.
constexpr unsigned kChildSeconds = 60;

Bytes recording(int frames) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_QTRN};
  RecordingWriter writer(kOrvanta, items);
  for (int frame = 0; frame < frames; ++frame) {
    for (std::uint32_t sensor = 1; sensor <= 4; ++sensor) {
      writer.record(test::unturned(at(sensor, static_cast<float>(frame), 2, 3)));
    }
  }
  return wrapTmot({.tracker = 0, .items = items, .rateSelector = 3}, writer.stream());
}

// How a child runs besides its arguments.
struct ChildSetting {
  std::string standardOutput = "/dev/null";
  // Opened for adding to, as `>>` does, rather than emptied.
  bool appendOutput = false;
  std::optional<rlim_t> fileSizeLimit = std::nullopt;
  // Arranges the child's descriptors further, just before the program starts.
  std::function<void()> arrange = nullptr;
};

class ConvertProgram : public test::ScratchFolder {
 protected:
  bool temporaryFile() const {
    for (const std::string& name : entries()) {
      if (name.ends_with(".tmp")) {
        return true;
      }
    }
    return false;
  }

  pid_t start(const std::vector<std::string>& args, const ChildSetting& child = {}) const {
    const std::string errPath = path("stderr.txt");
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::alarm(kChildSeconds);
      if (child.fileSizeLimit) {
        const rlimit limit{*child.fileSizeLimit, *child.fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      const int out = ::open(child.standardOutput.c_str(),
                             O_WRONLY | O_CREAT | (child.appendOutput ? O_APPEND : O_TRUNC), 0600);
      const int errors = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(errors, STDERR_FILENO);
      if (child.arrange) {
        child.arrange();
      }
      std::vector<char*> argv = {const_cast<char*>(VANTREL_CONVERT_PATH)};
      for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
      }
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }

  // The child's wait status; its standard error goes to `err`.
  int run(const std::vector<std::string>& args, const ChildSetting& child = {}) {
    const pid_t pid = start(args, child);
    int status = -1;
    ::waitpid(pid, &status, 0);
    err = readStandardError();
    return status;
  }

  std::string readStandardError() const {
    std::ifstream in(dir / "stderr.txt");
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::string err;
};

int exitCode(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ConvertProgram, ExitStatus) {
  put("walk.tmot", recording(5));
  EXPECT_EQ(exitCode(run({path("walk.tmot")})), 0) << err;
  EXPECT_EQ(fs::file_size(dir / "walk.c3d") % 512, 0u);
  EXPECT_EQ(exitCode(run({path("missing.tmot")})), 1);
  EXPECT_EQ(exitCode(run({"--tracker"})), 2);
  EXPECT_EQ(exitCode(run({"-o", path("no/such/dir.c3d"), path("walk.tmot")})), 1);
  EXPECT_EQ(err, "vantrel-convert: cannot write '" + path("no/such/dir.c3d") +
                     "': No such file or directory\n");
}

TEST_F(ConvertProgram, AFileSizeLimitFailsTheSaveAndKeepsTheOldFile) {
  put("walk.tmot", recording(200));
  put("walk.c3d", {1, 2, 3});
  const int status = run({path("walk.tmot")}, {.fileSizeLimit = 4096});
  EXPECT_EQ(exitCode(status), 1);
  EXPECT_EQ(err, "vantrel-convert: cannot write '" + path("walk.c3d") + "': File too large\n");
  EXPECT_EQ(contentOf("walk.c3d"), (Bytes{1, 2, 3}));
  EXPECT_EQ(entries(), (std::set<std::string>{"stderr.txt", "walk.c3d", "walk.tmot"}));
}

// The child is stopped as soon as its temporary file appears, then sent a signal whose default
// action ends it: Ctrl-C and kill, but also a CPU time limit, an alarm or a signal meant for
// another program.
TEST_F(ConvertProgram, ASignalPartWayThroughASaveLeavesNothingBehind) {
  put("long.tmot", recording(100'000));
  put("long.c3d", {1, 2, 3});
  for (const int signal : {SIGTERM, SIGINT, SIGQUIT, SIGXCPU, SIGALRM, SIGUSR1, SIGRTMIN + 3}) {
    SCOPED_TRACE(::sigdescr_np(signal));
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.c_str(), IN_CREATE), 0);
    // A signal that dumps core dumps none here.
    const pid_t pid = start({path("long.tmot")}, {.arrange = [] {
                              const rlimit none{0, 0};
                              ::setrlimit(RLIMIT_CORE, &none);
                            }});
    alignas(inotify_event) char events[4096];
    pollfd waiting{watch, POLLIN, 0};
    while (!temporaryFile() && ::poll(&waiting, 1, kChildSeconds * 1000) > 0 &&
           ::read(watch, events, sizeof events) > 0) {
    }
    ::close(watch);
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    int status = -1;
    ::waitpid(pid, &status, WUNTRACED);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the save ended before it could be interrupted";
    ASSERT_TRUE(temporaryFile());
    ::kill(pid, signal);
    ::kill(pid, SIGCONT);
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(contentOf("long.c3d"), (Bytes{1, 2, 3}));
    EXPECT_EQ(entries(), (std::set<std::string>{"long.c3d", "long.tmot", "stderr.txt"}));
  }
}

TEST_F(ConvertProgram, TheOutputIsNeverTheInput) {
  const Bytes walk = recording(5);
  put("walk.tmot", walk);
  fs::create_hard_link(dir / "walk.tmot", dir / "hard.c3d");
  fs::create_symlink("walk.tmot", dir / "soft.c3d");
  put("raw.c3d", walk);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-o", path("hard.c3d"), path("walk.tmot")},
        {"-o", path("soft.c3d"), path("walk.tmot")},
        {"--tracker", "Orvanta", path("raw.c3d")}}) {
    EXPECT_EQ(exitCode(run(args)), 1);
    EXPECT_NE(err.find("is the input itself"), std::string::npos) << err;
  }
  EXPECT_EQ(contentOf("walk.tmot"), walk);
  EXPECT_EQ(contentOf("raw.c3d"), walk);
}

TEST_F(ConvertProgram, StandardOutput) {
  put("walk.tmot", recording(5));
  ASSERT_EQ(exitCode(run({path("walk.tmot")})), 0);
  // -o - writes the file there, byte for byte, and the summary to standard error.
  EXPECT_EQ(exitCode(run({"-o", "-", path("walk.tmot")}, {.standardOutput = path("piped.c3d")})),
            0);
  EXPECT_EQ(contentOf("piped.c3d"), contentOf("walk.c3d"));
  EXPECT_NE(err.find("written: standard output"), std::string::npos);
  // A summary that cannot be written is a failure.
  EXPECT_EQ(exitCode(run({path("walk.tmot")}, {.standardOutput = "/dev/full"})), 1);
  EXPECT_EQ(err, "vantrel-convert: cannot write standard output: No space left on device\n");
}

Bytes joined(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Descriptor 3 of the child, open for writing on `path`, which is deleted when asked.
std::function<void()> descriptor3On(const std::string& path, bool deleted = false) {
  return [path, deleted] {
    ::dup2(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 3);
    if (deleted) {
      ::unlink(path.c_str());
    }
  };
}

// /dev/stdout and /dev/fd/N name descriptors that are already open: the file goes into them
// as -o - puts it into standard output, never in place of the file they are open on.
TEST_F(ConvertProgram, DescriptorsNamedAsFilesAreWrittenStraightInto) {
  put("walk.tmot", recording(5));
  ASSERT_EQ(exitCode(run({path("walk.tmot")})), 0) << err;
  const Bytes c3d = contentOf("walk.c3d");

  put("log.bin", {9, 9});
  EXPECT_EQ(exitCode(run({"-o", "/dev/stdout", path("walk.tmot")},
                         {.standardOutput = path("log.bin"), .appendOutput = true})),
            0)
      << err;
  EXPECT_EQ(contentOf("log.bin"), joined({9, 9}, c3d));

  for (const std::string name : {"/dev/fd/3", "/proc/self/fd/3"}) {
    EXPECT_EQ(exitCode(run({"-o", name, path("walk.tmot")},
                           {.arrange = descriptor3On(path("three.c3d"))})),
              0)
        << err;
    EXPECT_EQ(contentOf("three.c3d"), c3d) << name;
  }
  EXPECT_EQ(exitCode(run({"-o", "/dev/fd/3", path("walk.tmot")},
                         {.arrange = descriptor3On(path("gone.c3d"), true)})),
            0)
      << err;
  EXPECT_EQ(entries(),
            (std::set<std::string>{"log.bin", "stderr.txt", "three.c3d", "walk.c3d", "walk.tmot"}));
  // A folder, through a link or not, is where the file goes.
  std::filesystem::create_directory(path("into"));
  std::filesystem::create_directory_symlink(path("into"), path("link"));
  EXPECT_EQ(exitCode(run({"-o", path("link"), path("walk.tmot")})), 0) << err;
  EXPECT_EQ(contentOf("into/walk.c3d"), contentOf("walk.c3d"));

  // As process substitution, -o >(gzip > x.gz), hands over a pipe.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_EQ(exitCode(run({"-o", "/dev/fd/3", path("walk.tmot")},
                         {.arrange = [&ends] { ::dup2(ends[1], 3); }})),
            0)
      << err;
  ::close(ends[1]);
  Bytes piped(c3d.size() + 1);
  EXPECT_EQ(::read(ends[0], piped.data(), piped.size()), static_cast<ssize_t>(c3d.size()));
  piped.resize(c3d.size());
  EXPECT_EQ(piped, c3d);
  ::close(ends[0]);
}

// As cat refuses "input file is output file".
TEST_F(ConvertProgram, StandardOutputOnTheRecordingIsRefused) {
  const Bytes walk = recording(5);
  for (const std::string output : {"-", "/dev/stdout"}) {
    put("walk.tmot", walk);
    EXPECT_EQ(exitCode(run({"-o", output, path("walk.tmot")},
                           {.standardOutput = path("walk.tmot"), .appendOutput = true})),
              1);
    EXPECT_EQ(contentOf("walk.tmot"), walk) << output;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(err.find("Is the recording being read") != std::string::npos ||
                err.find("is the input itself") != std::string::npos)
        << err;
  }
}

// A standard stream that is closed would be the number of the next file opened: a summary
// line would go into a C3D file.
TEST_F(ConvertProgram, ClosedStandardStreamsTakeNoFileOfTheProgram) {
  for (const std::string name : {"a", "b", "c"}) {
    put(name + ".tmot", recording(5));
  }
  ASSERT_EQ(exitCode(run({"-o", path("reference.c3d"), path("a.tmot")})), 0) << err;
  const auto closeStreams = [] {
    ::close(STDIN_FILENO);
    ::close(STDOUT_FILENO);
  };
  EXPECT_EQ(
      exitCode(run({"-j", "2", "-o", path("out"), path("a.tmot"), path("b.tmot"), path("c.tmot")},
                   {.arrange = closeStreams})),
      0)
      << err;
  for (const std::string name : {"a", "b", "c"}) {
    EXPECT_EQ(contentOf("out/" + name + ".c3d"), contentOf("reference.c3d")) << name;
  }
}

// Their signals would end the program without a word.
TEST_F(ConvertProgram, AClosedPipeOrAFileSizeLimitOnStandardOutputFailsWithAReason) {
  put("walk.tmot", recording(200));
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-o", "-", path("walk.tmot")}, {path("walk.tmot")}}) {
    EXPECT_EQ(exitCode(run(args, {.arrange = [&ends] { ::dup2(ends[1], STDOUT_FILENO); }})), 1);
    EXPECT_EQ(err, "vantrel-convert: cannot write standard output: Broken pipe\n");
  }
  ::close(ends[1]);
  EXPECT_EQ(exitCode(run({"-o", "-", path("walk.tmot")},
                         {.standardOutput = path("limited.c3d"), .fileSizeLimit = 4096})),
            1);
  EXPECT_EQ(err, "vantrel-convert: cannot write standard output: File too large\n");
}

TEST_F(ConvertProgram, AFifoAsInputIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  const int status = run({"--tracker", "Orvanta", path("fifo")});
  EXPECT_EQ(exitCode(status), 1);
  EXPECT_EQ(err,
            "vantrel-convert: cannot read '" + path("fifo") + "': Is a FIFO, not a regular file\n");
}

std::string textOf(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

TEST_F(ConvertProgram, SeveralRecordingsAtOnceIntoFoldersItMakes) {
  put("a.tmot", recording(5));
  put("bad.tmot", {1, 2, 3});
  put("b.tmot", recording(300));
  const int status = run({"-j", "2", "-o", path("out/c3d"), "--plot", path("out/svg"),
                          path("a.tmot"), path("bad.tmot"), path("b.tmot")},
                         {.standardOutput = path("stdout.txt")});
  EXPECT_EQ(exitCode(status), 1);
  EXPECT_EQ(err, "vantrel-convert: '" + path("bad.tmot") + "' failed: '" + path("bad.tmot") +
                     "' holds no usable tracker settings; name one with --tracker\n");
  const std::string lines = textOf(contentOf("stdout.txt"));
  const std::string a = path("a.tmot") + " -> " + path("out/c3d/a.c3d") + ": 5 frames, ";
  const std::string b = path("b.tmot") + " -> " + path("out/c3d/b.c3d") + ": 300 frames, ";
  EXPECT_TRUE(lines.starts_with(a)) << lines;
  EXPECT_LT(lines.find(a), lines.find(b));
  EXPECT_TRUE(
      lines.ends_with(", plot " + path("out/svg/b.svg") + "\nconverted 2 of 3 recordings\n"))
      << lines;
  EXPECT_EQ(entries(), (std::set<std::string>{"a.tmot", "b.tmot", "bad.tmot", "out", "stderr.txt",
                                              "stdout.txt"}));
  for (const std::string name : {"a", "b"}) {
    EXPECT_TRUE(textOf(contentOf("out/svg/" + name + ".svg")).ends_with("</svg>\n")) << name;
  }
  EXPECT_EQ(fs::file_size(dir / "out/c3d/b.c3d") % 512, 0u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out/c3d"), fs::directory_iterator()), 2);
  ASSERT_EQ(exitCode(run({"-o", path("single.c3d"), path("a.tmot")})), 0) << err;
  EXPECT_EQ(contentOf("out/c3d/a.c3d"), contentOf("single.c3d"));
}

// Two names of one folder: both outputs would be one file, so the second is refused.
TEST_F(ConvertProgram, OutputsThroughALinkedFolderAreOneFile) {
  fs::create_directory(dir / "real");
  fs::create_directory_symlink("real", dir / "link");
  put("real/walk.tmot", recording(5));
  EXPECT_EQ(exitCode(run({path("real/walk.tmot"), path("link/walk.tmot")})), 1);
  EXPECT_EQ(err, "vantrel-convert: '" + path("link/walk.tmot") + "' failed: the output '" +
                     path("link/walk.c3d") + "' is also written for '" + path("real/walk.tmot") +
                     "'\n");
  EXPECT_TRUE(fs::exists(dir / "real/walk.c3d"));
}

}  // namespace
}  // namespace vantrel
