#include "files/windows/temporary_files.h"

#include <mutex>
#include <set>

#include "files/ending_held.h"

namespace vantrel {

namespace {

// Recursive, so that a thread that holds the ending back can put its files in place.
std::recursive_mutex guardLock;
std::set<std::wstring> temporaryFiles;
// Set by the handler: the program is about to end.
bool ending = false;

// Every console event ends the program by default, so each one removes the files; returning
// FALSE leaves the ending to the handlers after this one.
BOOL WINAPI onConsoleEvent(DWORD) {
  const std::lock_guard lock(guardLock);
  ending = true;
  for (const std::wstring& path : temporaryFiles) {
    ::DeleteFileW(path.c_str());
  }
  temporaryFiles.clear();
  return FALSE;
}

void installHandler() {
  static std::once_flag once;
  std::call_once(once, [] { ::SetConsoleCtrlHandler(onConsoleEvent, TRUE); });
}

}  // namespace

EndingHeld::EndingHeld() {
  installHandler();
  guardLock.lock();
  held_ = !ending;
  if (!held_) {
    guardLock.unlock();
  }
}

EndingHeld::~EndingHeld() {
  if (held_) {
    guardLock.unlock();
  }
}

DWORD createTemporaryFile(const std::wstring& path, HANDLE& file) {
  installHandler();
  const std::lock_guard lock(guardLock);
  if (ending) {
    return ERROR_OPERATION_ABORTED;
  }
  file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return ::GetLastError();
  }
  temporaryFiles.insert(path);
  return ERROR_SUCCESS;
}

DWORD putTemporaryFileInPlace(const std::wstring& path, const std::function<DWORD()>& putInPlace) {
  const std::lock_guard lock(guardLock);
  if (ending) {
    return ERROR_OPERATION_ABORTED;
  }
  const DWORD error = putInPlace();
  if (error == ERROR_SUCCESS) {
    temporaryFiles.erase(path);
  }
  return error;
}

void removeTemporaryFile(const std::wstring& path) {
  const std::lock_guard lock(guardLock);
  if (temporaryFiles.erase(path) > 0) {
    ::DeleteFileW(path.c_str());
  }
}

}  // namespace vantrel
