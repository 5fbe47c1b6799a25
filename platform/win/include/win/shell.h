// The shell's ShellExecute: what the system asks the shell to open (a file it received, a "mailto:" address) is
// recorded, and nothing is run.  A file from a peer or a link from a page therefore never starts a program; a
// test or the runner reads the requests back and shows them.
//
// Only "open" is known (any case; a null verb means it too, as the shell's default); other verbs answer
// SE_ERR_NOASSOC and are not recorded.  An empty or null target answers ERROR_FILE_NOT_FOUND.  Accepted
// requests answer a value above 32, the shell's success.
//
// A target that is a program takes the parameters as its one argument ("explorer" with a link): they are kept
// byte for byte and never split, unquoted or handed to a command interpreter.
//
// Threads: any; the record has its own lock.  A listener is called on the requesting thread, outside the lock.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win/types.h"

constexpr INT_PTR SE_ERR_FNF = 2;
constexpr INT_PTR SE_ERR_NOASSOC = 31;
constexpr INT_PTR kShellExecuteSucceeded = 42;

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd);
inline HINSTANCE ShellExecute(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                              INT showCmd) {
  return ShellExecuteA(hwnd, operation, file, parameters, directory, showCmd);
}

namespace win {

// One accepted request.  Texts are GBK as given; a null text is empty.
struct ShellRequest {
  HWND window;
  std::string verb;  // "open"
  std::string target;
  std::string parameters;  // the target program's one argument
  std::string directory;
  int show;
};

// The requests accepted so far, in order, until ClearShellRequests.
std::vector<ShellRequest> ShellRequests();
void ClearShellRequests();
// Hears each accepted request as it is made; an empty function stops it.
void SetShellListener(std::function<void(const ShellRequest&)> listener);

}  // namespace win
