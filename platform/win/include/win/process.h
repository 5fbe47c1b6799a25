// Processes of the user: the running processes with their program files, and starting a program.
//
// EnumProcesses lists the processes the system runs (/proc); OpenProcess opens one of the calling user's own
// (another user's is refused with ERROR_ACCESS_DENIED, a process that is gone with ERROR_INVALID_PARAMETER);
// GetModuleFileNameExA gives its program file as a Windows path when the file lies under the drives' root
// (win/path.h), else as the Linux path.  EnumProcessModules lists one module, the program itself.
//
// CreateProcessA starts a program without a shell.  The program is lpApplicationName, or the first word of the
// command line when that is null; a Windows path mapped by the file layer, which must name an executable file
// (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED).  The program's arguments are the command line split by the
// Windows rules (win::SplitCommandLine): its first word is the program's argv[0], as on Windows, so a caller
// passes the quoted program path first.  The current directory is lpCurrentDirectory (a Windows path; it must
// exist) or the caller's.  The program has the caller's standard input, output and error; its other open
// files only when inheritHandles is TRUE.  Nothing of the command line is interpreted further: ';', '$(...)'
// and the like arrive as they are.  The process handle is signalled when the program ends (WaitForSingleObject); the thread
// handle stands for the same process.  Close both with CloseHandle.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/sync.h"
#include "win/types.h"

constexpr DWORD PROCESS_VM_READ = 0x0010;
constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;

constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;

constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  BYTE* lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
};

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

BOOL EnumProcesses(DWORD* processIds, DWORD bytes, DWORD* bytesReturned);
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, DWORD* bytesNeeded);
// The length copied (cut to size - 1 bytes); 0 when it can't be read.
DWORD GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR fileName, DWORD size);
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, void* processAttributes, void* threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, void* environment, LPCSTR currentDirectory,
                    STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInformation);

namespace win {

// The words of a Windows command line: blanks (spaces, tabs) separate words outside double quotes; a double
// quote starts or ends a quoted part, and "" inside one is a quote; 2n backslashes before a quote give n
// backslashes, 2n+1 give n and a literal quote; other backslashes are kept as they are.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

}  // namespace win
