/*
 * Measures a program through two spawns: runMeasured starts this same executable as a helper,
 * whose peakOfMain spawns the program, times it and prints one line into a pipe. runMeasured reads
 * that line, reaps the helper and turns the line back into a ChildRun. A failed spawn, wait or
 * parse leaves ok false.
 */
#include "bench/child_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

extern char** environ;

namespace vantrel::bench {

namespace {

// Starts `args` with its standard output on `out`; -1 when it cannot start.
pid_t start(std::vector<std::string> args, int out) {
  // The pointers borrow from args, which must stay unchanged until posix_spawn returns.
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate loses O_CLOEXEC, so the child keeps it as standard output while the original
  // descriptor closes on exec.
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

ChildRun runHere(const std::vector<std::string>& args) {
  ChildRun run;
  const int discard = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const auto begin = std::chrono::steady_clock::now();
  const pid_t pid = start(args, discard);
  int status = 0;
  rusage usage{};
  if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Linux gives ru_maxrss in KiB: 2048 becomes 2097152 bytes.
    run.peakBytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
  }
  ::close(discard);
  return run;
}

}  // namespace

int peakOfMain(int argc, char** argv) {
  const ChildRun run = runHere(std::vector<std::string>(argv, argv + argc));
  std::printf("%d %.9f %llu\n", run.ok ? 1 : 0, run.seconds,
              static_cast<unsigned long long>(run.peakBytes));
  // A failed run is told by the leading 0 in the line, not by the exit status.
  return 0;
}

ChildRun runMeasured(const std::vector<std::string>& args) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    return {};
  }
  std::vector<std::string> helper = {"/proc/self/exe", kPeakOfFlag};
  helper.insert(helper.end(), args.begin(), args.end());
  const pid_t pid = start(helper, pipeEnds[1]);
  ::close(pipeEnds[1]);
  std::string report;
  char chunk[256];
  // Ends only once every write end is closed, hence the parent's close before it.
  for (ssize_t n; (n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;) {
    report.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) {
    return {};
  }
  int ok = 0;
  unsigned long long peak = 0;
  ChildRun run;
  if (std::sscanf(report.c_str(), "%d %lf %llu", &ok, &run.seconds, &peak) != 3) {
    return {};
  }
  run.ok = ok == 1;
  run.peakBytes = peak;
  return run;
}

}  // namespace vantrel::bench
