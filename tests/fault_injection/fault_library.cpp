// Preloaded into vantrel-convert (LD_PRELOAD), it stands between the program and the C library
// and makes one chosen call fail as the system would, or sends the program SIGTERM right after
// it, so that a test can walk through every call a conversion makes. Set in the environment:
//
//   VANTREL_FAULT_CALL=N        the N-th call (from 1, counted across all threads) fails
//   VANTREL_FAULT_SIGNAL=N      the N-th call is made, then the whole process gets SIGTERM
//   VANTREL_FAULT_LOG=PATH      "N NAME ERRNO" (or "N NAME SIGTERM") is appended for that call
//   VANTREL_FAULT_COUNT_FILE=PATH   the number of calls made is written there at exit
//   VANTREL_FAULT_AFTER_BEGIN=1 only the calls between vantrel_fault_begin() and
//                               vantrel_fault_end() count: an interpreter such as Python makes
//                               thousands before it runs the code under test
//
// It is built without sanitizers: the program's sanitizer runtime serves both.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <type_traits>

namespace {

// How a failed call reports its failure.
enum class Report {
  // It returns its failure value with errno set, and does nothing.
  viaErrno,
  // It still does its work, as Linux closes a descriptor whatever close() then reports.
  afterDoing,
  // It returns the error number itself, as `failed`, and leaves errno alone.
  asResult,
};

struct Fault {
  std::string_view name;
  int error;
  Report report = Report::viaErrno;
};

// Each call fails as a full disk, a failing device, a refused permission or a process out of
// descriptors, memory or threads would make it fail.
constexpr Fault kFaults[] = {
    {"open", EACCES},
    {"open64", EACCES},
    {"openat", EMFILE},
    {"openat64", EMFILE},
    {"creat", EACCES},
    {"creat64", EACCES},
    {"read", EIO},
    {"write", ENOSPC},
    {"pwrite", ENOSPC},
    {"pwrite64", ENOSPC},
    {"close", EIO, Report::afterDoing},
    {"fsync", EIO},
    {"fdatasync", EIO},
    {"rename", EACCES},
    {"renameat", EACCES},
    {"renameat2", EACCES},
    {"unlink", EACCES},
    {"unlinkat", EACCES},
    {"mkdir", ENOSPC},
    {"mkdirat", ENOSPC},
    {"stat", EACCES},
    {"stat64", EACCES},
    {"lstat", EACCES},
    {"lstat64", EACCES},
    {"fstat", EIO},
    {"fstat64", EIO},
    {"fstatat", EACCES},
    {"fstatat64", EACCES},
    {"statfs", EACCES},
    {"statfs64", EACCES},
    {"fstatfs", EIO},
    {"fstatfs64", EIO},
    {"mmap", ENOMEM},
    {"mmap64", ENOMEM},
    {"munmap", ENOMEM},
    {"readlink", EIO},
    {"readlinkat", EIO},
    {"faccessat", EACCES},
    {"fchown", EPERM},
    {"fchmod", EPERM},
    {"fcntl", EMFILE},
    {"fcntl64", EMFILE},
    {"dup", EMFILE},
    {"dup2", EMFILE},
    {"dup3", EMFILE},
    {"pthread_create", EAGAIN, Report::asResult},
};

consteval const Fault& faultOf(std::string_view name) {
  for (const Fault& fault : kFaults) {
    if (fault.name == name) {
      return fault;
    }
  }
  throw "a wrapped call without a fault";
}

// Long enough for a handler on any thread to remove what it removes and end the process
// while the thread that made the call still waits right after it.
constexpr timespec kPauseAfterSignal{0, 100'000'000};
constexpr int kDecimal = 10;
constexpr std::size_t kLineLength = 128;
constexpr mode_t kLogMode = 0644;

std::atomic<unsigned long> calls{0};

// The next definition of the wrapped function, in the sanitizer runtime or the C library.
template <auto& wrapper>
auto* nextOf(std::string_view name) {
  using Function = std::remove_reference_t<decltype(wrapper)>;
  static Function* const next = reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name.data()));
  return next;
}

unsigned long numberIn(const char* variable) {
  const char* text = std::getenv(variable);
  return text == nullptr ? 0 : std::strtoul(text, nullptr, kDecimal);
}

struct Control {
  unsigned long failAt = 0;
  unsigned long signalAt = 0;
  const char* log = nullptr;
  const char* countFile = nullptr;
};

Control control;
// The sanitizer runtime starts, and makes calls, before the C library has set up the
// environment: calls are counted from this library's own start on, which always comes at the
// same place.
std::atomic<bool> started{false};

[[gnu::constructor]] void start() {
  control = {.failAt = numberIn("VANTREL_FAULT_CALL"),
             .signalAt = numberIn("VANTREL_FAULT_SIGNAL"),
             .log = std::getenv("VANTREL_FAULT_LOG"),
             .countFile = std::getenv("VANTREL_FAULT_COUNT_FILE")};
  started.store(std::getenv("VANTREL_FAULT_AFTER_BEGIN") == nullptr);
}

// Writes `number` and then `text` to a new or appended file, bypassing the count.
void writeLine(const char* path, int flags, unsigned long number, std::string_view text) {
  if (path == nullptr) {
    return;
  }
  char line[kLineLength];
  char* end = std::to_chars(line, line + sizeof line, number).ptr;
  const std::size_t length =
      std::min(text.size(), static_cast<std::size_t>(line + sizeof line - end));
  end = std::copy_n(text.data(), length, end);
  const int fd = nextOf<::open>("open")(path, flags | O_WRONLY | O_CREAT | O_CLOEXEC, kLogMode);
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t written =
        nextOf<::write>("write")(fd, line, static_cast<std::size_t>(end - line));
    nextOf<::close>("close")(fd);
  }
}

void logCall(unsigned long number, const Fault& fault, const char* what) {
  char text[kLineLength];
  const int length = std::snprintf(text, sizeof text, " %s %s\n", fault.name.data(), what);
  writeLine(control.log, O_APPEND, number, {text, static_cast<std::size_t>(std::max(length, 0))});
}

enum class Turn { pass, fail, signal };

Turn take(const Fault& fault) {
  if (!started.load()) {
    return Turn::pass;
  }
  const unsigned long number = calls.fetch_add(1, std::memory_order_relaxed) + 1;
  if (number == control.failAt) {
    logCall(number, fault, ::strerrorname_np(fault.error));
    return Turn::fail;
  }
  if (number == control.signalAt) {
    logCall(number, fault, "SIGTERM");
    return Turn::signal;
  }
  return Turn::pass;
}

void terminateProcess() {
  const int saved = errno;
  ::kill(::getpid(), SIGTERM);
  ::nanosleep(&kPauseAfterSignal, nullptr);
  errno = saved;
}

// The call made, failed or followed by SIGTERM as the environment says.
template <auto& wrapper, typename Result, typename... Args>
Result intercept(const Fault& fault, Result failed, Args... args) {
  auto* const next = nextOf<wrapper>(fault.name);
  const Turn turn = take(fault);
  if (turn == Turn::fail) {
    switch (fault.report) {
      case Report::viaErrno:
        errno = fault.error;
        return failed;
      case Report::afterDoing:
        next(args...);
        errno = fault.error;
        return failed;
      case Report::asResult:
        return failed;
    }
  }
  const Result result = next(args...);
  if (turn == Turn::signal) {
    terminateProcess();
  }
  return result;
}

// The mode that open() reads only when it may make a file.
mode_t modeArgument(int flags, va_list rest) {
  const bool makes = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return makes ? va_arg(rest, mode_t) : 0;
}

[[gnu::destructor]] void writeCount() {
  writeLine(control.countFile, O_TRUNC, calls.load(), "\n");
}

}  // namespace

// The wrapped calls are all that the library shows the program, with the two marks of the part
// of a program whose calls count.
#pragma GCC visibility push(default)

extern "C" void vantrel_fault_begin() {
  started.store(true);
}

extern "C" void vantrel_fault_end() {
  started.store(false);
}
extern "C" {

int open(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = modeArgument(flags, rest);
  va_end(rest);
  return intercept<open>(faultOf("open"), -1, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = modeArgument(flags, rest);
  va_end(rest);
  return intercept<open64>(faultOf("open64"), -1, path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = modeArgument(flags, rest);
  va_end(rest);
  return intercept<openat>(faultOf("openat"), -1, folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = modeArgument(flags, rest);
  va_end(rest);
  return intercept<openat64>(faultOf("openat64"), -1, folder, path, flags, mode);
}

int creat(const char* path, mode_t mode) {
  return intercept<creat>(faultOf("creat"), -1, path, mode);
}

int creat64(const char* path, mode_t mode) {
  return intercept<creat64>(faultOf("creat64"), -1, path, mode);
}

ssize_t read(int fd, void* buffer, size_t count) {
  return intercept<read>(faultOf("read"), ssize_t{-1}, fd, buffer, count);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  return intercept<write>(faultOf("write"), ssize_t{-1}, fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  return intercept<pwrite>(faultOf("pwrite"), ssize_t{-1}, fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
  return intercept<pwrite64>(faultOf("pwrite64"), ssize_t{-1}, fd, buffer, count, offset);
}

int close(int fd) {
  return intercept<close>(faultOf("close"), -1, fd);
}

int fsync(int fd) {
  return intercept<fsync>(faultOf("fsync"), -1, fd);
}

int fdatasync(int fd) {
  return intercept<fdatasync>(faultOf("fdatasync"), -1, fd);
}

int rename(const char* from, const char* to) noexcept {
  return intercept<rename>(faultOf("rename"), -1, from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
  return intercept<renameat>(faultOf("renameat"), -1, fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
              unsigned flags) noexcept {
  return intercept<renameat2>(faultOf("renameat2"), -1, fromFolder, from, toFolder, to, flags);
}

int unlink(const char* path) noexcept {
  return intercept<unlink>(faultOf("unlink"), -1, path);
}

int unlinkat(int folder, const char* path, int flags) noexcept {
  return intercept<unlinkat>(faultOf("unlinkat"), -1, folder, path, flags);
}

int mkdir(const char* path, mode_t mode) noexcept {
  return intercept<mkdir>(faultOf("mkdir"), -1, path, mode);
}

int mkdirat(int folder, const char* path, mode_t mode) noexcept {
  return intercept<mkdirat>(faultOf("mkdirat"), -1, folder, path, mode);
}

int stat(const char* __restrict path, struct stat* __restrict status) noexcept {
  return intercept<stat>(faultOf("stat"), -1, path, status);
}

int stat64(const char* __restrict path, struct stat64* __restrict status) noexcept {
  return intercept<stat64>(faultOf("stat64"), -1, path, status);
}

int lstat(const char* __restrict path, struct stat* __restrict status) noexcept {
  return intercept<lstat>(faultOf("lstat"), -1, path, status);
}

int lstat64(const char* __restrict path, struct stat64* __restrict status) noexcept {
  return intercept<lstat64>(faultOf("lstat64"), -1, path, status);
}

int fstat(int fd, struct stat* status) noexcept {
  return intercept<fstat>(faultOf("fstat"), -1, fd, status);
}

int fstat64(int fd, struct stat64* status) noexcept {
  return intercept<fstat64>(faultOf("fstat64"), -1, fd, status);
}

int fstatat(int folder, const char* __restrict path, struct stat* __restrict status,
            int flags) noexcept {
  return intercept<fstatat>(faultOf("fstatat"), -1, folder, path, status, flags);
}

int fstatat64(int folder, const char* __restrict path, struct stat64* __restrict status,
              int flags) noexcept {
  return intercept<fstatat64>(faultOf("fstatat64"), -1, folder, path, status, flags);
}

int statfs(const char* path, struct statfs* status) noexcept {
  return intercept<statfs>(faultOf("statfs"), -1, path, status);
}

int statfs64(const char* path, struct statfs64* status) noexcept {
  return intercept<statfs64>(faultOf("statfs64"), -1, path, status);
}

int fstatfs(int fd, struct statfs* status) noexcept {
  return intercept<fstatfs>(faultOf("fstatfs"), -1, fd, status);
}

int fstatfs64(int fd, struct statfs64* status) noexcept {
  return intercept<fstatfs64>(faultOf("fstatfs64"), -1, fd, status);
}

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) noexcept {
  return intercept<mmap>(faultOf("mmap"), MAP_FAILED, address, length, protection, flags, fd,
                         offset);
}

void* mmap64(void* address, size_t length, int protection, int flags, int fd,
             off64_t offset) noexcept {
  return intercept<mmap64>(faultOf("mmap64"), MAP_FAILED, address, length, protection, flags, fd,
                           offset);
}

int munmap(void* address, size_t length) noexcept {
  return intercept<munmap>(faultOf("munmap"), -1, address, length);
}

ssize_t readlink(const char* __restrict path, char* __restrict buffer, size_t size) noexcept {
  return intercept<readlink>(faultOf("readlink"), ssize_t{-1}, path, buffer, size);
}

ssize_t readlinkat(int folder, const char* __restrict path, char* __restrict buffer,
                   size_t size) noexcept {
  return intercept<readlinkat>(faultOf("readlinkat"), ssize_t{-1}, folder, path, buffer, size);
}

int faccessat(int folder, const char* path, int mode, int flags) noexcept {
  return intercept<faccessat>(faultOf("faccessat"), -1, folder, path, mode, flags);
}

int fchown(int fd, uid_t owner, gid_t group) noexcept {
  return intercept<fchown>(faultOf("fchown"), -1, fd, owner, group);
}

int fchmod(int fd, mode_t mode) noexcept {
  return intercept<fchmod>(faultOf("fchmod"), -1, fd, mode);
}

// The C library itself takes the third argument as a pointer, whatever the command.
int fcntl(int fd, int command, ...) {
  va_list rest;
  va_start(rest, command);
  void* const argument = va_arg(rest, void*);
  va_end(rest);
  return intercept<fcntl>(faultOf("fcntl"), -1, fd, command, argument);
}

int fcntl64(int fd, int command, ...) {
  va_list rest;
  va_start(rest, command);
  void* const argument = va_arg(rest, void*);
  va_end(rest);
  return intercept<fcntl64>(faultOf("fcntl64"), -1, fd, command, argument);
}

int dup(int fd) noexcept {
  return intercept<dup>(faultOf("dup"), -1, fd);
}

int dup2(int fd, int to) noexcept {
  return intercept<dup2>(faultOf("dup2"), -1, fd, to);
}

int dup3(int fd, int to, int flags) noexcept {
  return intercept<dup3>(faultOf("dup3"), -1, fd, to, flags);
}

int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attributes,
                   void* (*start)(void*), void* __restrict argument) noexcept {
  constexpr const Fault& fault = faultOf("pthread_create");
  return intercept<pthread_create>(fault, fault.error, thread, attributes, start, argument);
}

}  // extern "C"
#pragma GCC visibility pop
