#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_system.h"

namespace vantrel {

namespace {

constexpr int kStandardDescriptors[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
// Their default action ends the program without a word; ignored, the write fails and says why.
constexpr int kWriteSignals[] = {SIGPIPE, SIGXFSZ};

}  // namespace

void prepareProcess() {
  // Each is the lowest descriptor that is free, so opening takes its number.
  for (const int fd : kStandardDescriptors) {
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (const int signal : kWriteSignals) {
    ::sigaction(signal, &ignore, nullptr);
  }
}

}  // namespace vantrel
