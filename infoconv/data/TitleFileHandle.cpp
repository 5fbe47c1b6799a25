#include "data/TitleFileHandle.h"

#include <sys/stat.h>

#include <utility>

#include "win/path.h"

namespace sifterra {

TitleFileHandle TitleFileHandle::OpenOrCreate(const char* path) { return TitleFileHandle(win::OpenOrCreateFile(path)); }

TitleFileHandle TitleFileHandle::OpenExisting(const char* path) { return TitleFileHandle(win::OpenFile(path, "r+b")); }

TitleFileHandle TitleFileHandle::OpenForReading(const char* path) { return TitleFileHandle(win::OpenFile(path, "rb")); }

TitleFileHandle::TitleFileHandle(TitleFileHandle&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}

TitleFileHandle::~TitleFileHandle() { Close(); }

void TitleFileHandle::Close() {
  if (file_ != nullptr) std::fclose(std::exchange(file_, nullptr));
}

int TitleFileHandle::Descriptor() const { return file_ != nullptr ? fileno(file_) : -1; }

long long TitleFileHandle::Size() const {
  struct stat status {};
  if (file_ == nullptr || fstat(fileno(file_), &status) != 0) return 0;
  return status.st_size;
}

bool TitleFileHandle::ReadAt(long long offset, void* data, std::size_t size) {
  if (size == 0) return file_ != nullptr;
  return file_ != nullptr && fseeko(file_, offset, SEEK_SET) == 0 && std::fread(data, 1, size, file_) == size;
}

bool TitleFileHandle::WriteAt(long long offset, const void* data, std::size_t size) {
  if (file_ == nullptr || fseeko(file_, offset, SEEK_SET) != 0) return false;
  return std::fwrite(data, 1, size, file_) == size && std::fflush(file_) == 0;
}

bool TitleFileHandle::Truncate(long long length) { return file_ != nullptr && win::SetFileLength(file_, length); }

}  // namespace sifterra
