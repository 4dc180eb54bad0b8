// The temporary files of saves in progress, which Ctrl-C, Ctrl-Break and closing the console
// remove before the program ends. The system runs the console's handler on a thread of its
// own while the program's threads go on, so a file is created, put in its target's place and
// removed under one lock, and once the handler has run no save takes its target's place.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace vantrel {

// Creates a new file for writing into `file`, failing when the name is taken, and registers it.
// Others may delete it while it is open, so that the handler can. Returns the system's error,
// or ERROR_SUCCESS.
DWORD createTemporaryFile(const std::wstring& path, HANDLE& file);

// Runs `putInPlace`, which moves the closed file to its target and returns the system's error,
// unless the console's handler has run. Once it succeeds the file is no longer the program's
// to remove.
DWORD putTemporaryFileInPlace(const std::wstring& path, const std::function<DWORD()>& putInPlace);

// Deletes the file and forgets it.
void removeTemporaryFile(const std::wstring& path);

}  // namespace vantrel
