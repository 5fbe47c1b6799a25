/*
 * Named shared memory in the Windows manner, built on POSIX shared memory objects.
 * CreateFileMappingA turns the name into an object name, opens or creates that object, and
 * registers its descriptor behind a handle. MapViewOfFile gets the descriptor back from the
 * handle, maps it and records the view's length, which UnmapViewOfFile looks up by address.
 * Processes share memory only when both their scope and the mapping name agree, so a scope must be
 * set before the mappings that depend on it are created.
 */
#include "win/filemapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "threads/mapping_objects.h"

namespace {

constexpr mode_t kOwnerOnly = 0600;

// The prefix of object names, by default made from the effective user id ("zyl-1000" for user
// 1000), so that users don't meet in one name.
struct Scope {
  std::mutex mutex;
  std::string name = "zyl-" + std::to_string(::geteuid());
};

Scope& TheScope() {
  static Scope scope;
  return scope;
}

// The length of each view, which munmap needs.
struct Views {
  std::mutex mutex;
  std::map<const void*, std::size_t> lengths;
};

Views& TheViews() {
  static Views* views = new Views;  // views may be unmapped by threads still running at exit
  return *views;
}

template <typename T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

// Opens the object of the name, creating it with the owner's rights only; sets created.
int OpenOrCreate(const std::string& object, bool& created) {
  // O_EXCL makes the creation atomic: of several processes starting at once, exactly one sees
  // created as true.
  int descriptor = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
  created = descriptor >= 0;
  if (created) {
    ::fchmod(descriptor, kOwnerOnly);  // whatever the umask left
  } else if (errno == EEXIST) {
    descriptor = ::shm_open(object.c_str(), O_RDWR | O_CLOEXEC, 0);
  }
  return descriptor;
}

// Whether an object opened, not created, belongs to this user alone.
bool IsOwnersOnly(int descriptor) {
  struct stat status {};
  // Mask 077 covers the group and other bits: mode 0640 leaves 040 and is refused.
  return ::fstat(descriptor, &status) == 0 && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

// Grows the object but never shrinks it, since another process may have the pages at its end
// mapped. A new object starts with length 0.
bool GrowTo(int descriptor, off_t size) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return false;
  return status.st_size >= size || ::ftruncate(descriptor, size) == 0;
}

}  // namespace

HANDLE CreateFileMappingA(HANDLE file, void*, DWORD, DWORD sizeHigh, DWORD sizeLow, LPCSTR name) {
  // The halves form one 64-bit size: high 1 and low 0 make 4 GiB. A high half with its top bit set
  // turns negative and is refused below.
  const off_t size = static_cast<off_t>((static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow);
  if (file != INVALID_HANDLE_VALUE || !name || !*name || size <= 0)
    return Fail<HANDLE>(ERROR_INVALID_PARAMETER, nullptr);
  bool created = false;
  const int descriptor = OpenOrCreate(win::NamedMappingObject(name), created);
  if (descriptor < 0) return Fail<HANDLE>(static_cast<DWORD>(errno), nullptr);
  if (!created && !IsOwnersOnly(descriptor)) {
    ::close(descriptor);
    return Fail<HANDLE>(ERROR_ACCESS_DENIED, nullptr);
  }
  if (!GrowTo(descriptor, size)) {
    // Saved first, because close may change errno.
    const DWORD error = static_cast<DWORD>(errno);
    ::close(descriptor);
    return Fail<HANDLE>(error, nullptr);
  }
  // An existing object is still a success; the last error tells the caller whether the memory is
  // new or already in use.
  SetLastError(created ? 0 : ERROR_ALREADY_EXISTS);
  return win::detail::AddMappingObject(descriptor);
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, std::size_t bytes) {
  const int descriptor = win::detail::MappingDescriptorOfHandle(mapping);
  if (descriptor < 0) return Fail<LPVOID>(ERROR_INVALID_PARAMETER, nullptr);
  const off_t offset = static_cast<off_t>((static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow);
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return Fail<LPVOID>(static_cast<DWORD>(errno), nullptr);
  // Checked before the subtraction below, which is therefore always positive.
  if (offset < 0 || offset >= status.st_size) return Fail<LPVOID>(ERROR_INVALID_PARAMETER, nullptr);
  // Zero bytes means up to the end: an object of 8192 bytes at offset 4096 gives a view of 4096.
  const std::size_t length = bytes ? bytes : static_cast<std::size_t>(status.st_size - offset);
  if (length > static_cast<std::size_t>(status.st_size - offset)) return Fail<LPVOID>(ERROR_INVALID_PARAMETER, nullptr);
  const bool writable = (access & FILE_MAP_WRITE) != 0 || access == FILE_MAP_ALL_ACCESS;
  // mmap refuses an offset that is not a multiple of the page size.
  void* view = ::mmap(nullptr, length, PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, descriptor, offset);
  if (view == MAP_FAILED) return Fail<LPVOID>(static_cast<DWORD>(errno), nullptr);
  Views& views = TheViews();
  const std::lock_guard lock(views.mutex);
  views.lengths[view] = length;
  return view;
}

BOOL UnmapViewOfFile(LPCVOID view) {
  Views& views = TheViews();
  // Held over both munmap and erase: a freed address may at once be given to another thread's new
  // view, whose entry must not be the one erased.
  const std::lock_guard lock(views.mutex);
  const auto found = views.lengths.find(view);
  if (found == views.lengths.end()) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  ::munmap(const_cast<void*>(view), found->second);
  views.lengths.erase(found);
  return TRUE;
}

namespace win {

void SetNamedMappingScope(std::string_view scope) {
  Scope& current = TheScope();
  const std::lock_guard lock(current.mutex);
  current.name = scope;
}

std::string NamedMappingObject(std::string_view name) {
  Scope& scope = TheScope();
  std::string object;
  {
    const std::lock_guard lock(scope.mutex);
    object = "/" + scope.name + "." + std::string(name);
  }
  // Starts at 1 to keep the leading slash; other separators are replaced, so "Global\Data" becomes
  // "/zyl-1000.Global_Data".
  for (std::size_t i = 1; i < object.size(); ++i)
    if (object[i] == '/' || object[i] == '\\') object[i] = '_';
  return object;
}

// Removes only the name: open descriptors and mapped views keep the memory, while the next
// creation under this name makes a new object.
bool UnlinkNamedMapping(std::string_view name) { return ::shm_unlink(NamedMappingObject(name).c_str()) == 0; }

}  // namespace win
