/*
 * Gives offset-based access to one open file through a single descriptor, and replaces whole files
 * by way of win::AtomicFile. A handle either owns a stdio stream or borrows a descriptor;
 * Descriptor() hides the difference, and the size, read, write and reserve calls go through it and
 * give up when it is negative. Moving a handle empties the source, so one stream is closed once.
 */
#include "data/TitleFileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "win/path.h"

namespace sifterra {

TitleFileHandle TitleFileHandle::OpenOrCreate(const char* path) { return TitleFileHandle(win::OpenOrCreateFile(path)); }

TitleFileHandle TitleFileHandle::OpenExisting(const char* path) { return TitleFileHandle(win::OpenFile(path, "r+b")); }

TitleFileHandle TitleFileHandle::OpenForReading(const char* path) { return TitleFileHandle(win::OpenFile(path, "rb")); }

TitleFileHandle TitleFileHandle::Borrow(int descriptor) {
  TitleFileHandle handle(nullptr);
  // Folds every negative number to -1, the value that also marks an emptied handle.
  handle.borrowed_ = descriptor < 0 ? -1 : descriptor;
  return handle;
}

TitleFileHandle::TitleFileHandle(TitleFileHandle&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), borrowed_(std::exchange(other.borrowed_, -1)) {}

TitleFileHandle& TitleFileHandle::operator=(TitleFileHandle&& other) noexcept {
  if (this != &other) {
    // The stream held so far would leak if it were overwritten; the self-check above keeps this
    // from closing the very stream being moved.
    Close();
    file_ = std::exchange(other.file_, nullptr);
    borrowed_ = std::exchange(other.borrowed_, -1);
  }
  return *this;
}

TitleFileHandle::~TitleFileHandle() { Close(); }

void TitleFileHandle::Close() {
  // The member is cleared as the stream is closed, so a repeated Close does nothing. A borrowed
  // descriptor is only forgotten, because its owner still needs it open.
  if (file_ != nullptr) std::fclose(std::exchange(file_, nullptr));
  borrowed_ = -1;
}

int TitleFileHandle::Descriptor() const { return file_ != nullptr ? fileno(file_) : borrowed_; }

long long TitleFileHandle::Size() const {
  struct stat status {};
  // A failed query also gives 0, the same as an empty file.
  if (Descriptor() < 0 || fstat(Descriptor(), &status) != 0) return 0;
  return status.st_size;
}

// Reads and writes go to the descriptor at their offsets, one call each as far as the system allows, and
// never through the stream's buffer, so nothing is held back and no read sees stale bytes.
bool TitleFileHandle::ReadAt(long long offset, void* data, std::size_t size) {
  if (Descriptor() < 0 || offset < 0) return false;
  auto* to = static_cast<char*>(data);
  for (std::size_t done = 0; done < size;) {
    const ssize_t read = ::pread(Descriptor(), to + done, size - done, static_cast<off_t>(offset + done));
    if (read < 0 && errno == EINTR) continue;
    // Zero means end of file: a read reaching past it fails, though the buffer may already be
    // partly filled.
    if (read <= 0) return false;
    done += static_cast<std::size_t>(read);
  }
  return true;
}

bool TitleFileHandle::WriteAt(long long offset, const void* data, std::size_t size) {
  if (Descriptor() < 0 || offset < 0) return false;
  const auto* from = static_cast<const char*>(data);
  for (std::size_t done = 0; done < size;) {
    const ssize_t written = ::pwrite(Descriptor(), from + done, size - done, static_cast<off_t>(offset + done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

bool TitleFileHandle::Reserve(long long length) {
  if (Descriptor() < 0 || length < 0) return false;
  const long long size = Size();
  // Only the missing tail is allocated: with 108 bytes stored and length 284, 176 bytes from
  // offset 108.
  return length <= size || ::posix_fallocate(Descriptor(), static_cast<off_t>(size),
                                              static_cast<off_t>(length - size)) == 0;
}

bool ReplaceWholeFile(const char* path, std::initializer_list<std::string_view> blocks) {
  win::AtomicFile file(win::MapPathForCreate(path));
  for (const std::string_view block : blocks)
    if (!file.Write(block)) return false;
  return file.Commit(win::AtomicFile::IfExists::Replace);
}

}  // namespace sifterra
