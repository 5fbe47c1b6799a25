// Named memory shared by the processes of one user: file mappings not backed by a file.
//
// A named mapping is a POSIX shared memory object; programs of the same user that map the same name see the
// same bytes (/dev/shm/<scope>.<name>, scope "zyl-<uid>" unless SetNamedMappingScope chose another).  It is
// created with mode 0600, so no other user can open it, and an existing object of another owner or open to
// others is refused.  The object outlives the handles, as the day's data its readers expect; the tests remove
// theirs with UnlinkNamedMapping.  Only mappings of INVALID_HANDLE_VALUE (no file) are supported.
//
// Failures return null and set the thread's last error (ERROR_INVALID_PARAMETER, ERROR_ACCESS_DENIED, or the
// system's errno value).  CreateFileMappingA sets ERROR_ALREADY_EXISTS when it opened an existing object and
// 0 when it created one.  Any thread may use a mapping; the memory itself takes no lock.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "win/copydata.h"
#include "win/process.h"
#include "win/types.h"

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;

// The named memory of sizeHigh:sizeLow bytes, created or opened (an existing smaller one grows).  Close the
// handle with CloseHandle; views stay valid after it.
HANDLE CreateFileMappingA(HANDLE file, void* securityAttributes, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          LPCSTR name);
// Maps bytes of the mapping from the offset (0: to its end); read and write unless access asks for reading only.
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, std::size_t bytes);
BOOL UnmapViewOfFile(LPCVOID view);

inline HANDLE CreateFileMapping(HANDLE file, void* sa, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                                LPCSTR name) {
  return CreateFileMappingA(file, sa, protect, sizeHigh, sizeLow, name);
}

namespace win {

// The scope of the process's named mappings: programs meet only in the same scope.  Tests choose their own.
void SetNamedMappingScope(std::string_view scope);
// The shared memory object's name of a mapping name ("/<scope>.<name>", slashes made '_').
std::string NamedMappingObject(std::string_view name);
// Removes the named object; mappings and views open on it stay until closed.
bool UnlinkNamedMapping(std::string_view name);

}  // namespace win
