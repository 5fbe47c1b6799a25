// An open data file of the module, closed with the object: reads and writes at offsets, all or nothing.
#pragma once

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace sifterra {

class TitleFileHandle {
 public:
  // Opened for reading and writing, created when missing; an existing file is never truncated.
  static TitleFileHandle OpenOrCreate(const char* path);
  // Opened for reading and writing when it exists.
  static TitleFileHandle OpenExisting(const char* path);
  static TitleFileHandle OpenForReading(const char* path);
  // The open descriptor of a file another owns (a lock's): read and written, never closed, by the handle.  A
  // negative descriptor gives a handle that is not open.
  static TitleFileHandle Borrow(int descriptor);

  TitleFileHandle(TitleFileHandle&& other) noexcept;
  TitleFileHandle& operator=(TitleFileHandle&& other) noexcept;
  TitleFileHandle(const TitleFileHandle&) = delete;
  ~TitleFileHandle();

  explicit operator bool() const { return Descriptor() >= 0; }
  // The descriptor number of the open file, -1 when none is open.
  int Descriptor() const;
  long long Size() const;
  // False unless all `size` bytes were read (or written) at offset.
  bool ReadAt(long long offset, void* data, std::size_t size);
  bool WriteAt(long long offset, const void* data, std::size_t size);
  // Makes room for the file to reach length bytes without changing a stored byte (a longer file stays as it
  // is): false when the disk or the file-size limit cannot take it.  A write that grows a file reserves first,
  // so the stored bytes are not overwritten by a write that then fails for want of room.
  bool Reserve(long long length);
  void Close();

 private:
  explicit TitleFileHandle(std::FILE* file) : file_(file) {}

  std::FILE* file_;
  int borrowed_ = -1;  // a descriptor the handle does not own, when file_ is null
};

// A whole file written beside path and renamed over it (win::AtomicFile): a kill or a full disk midway leaves
// the file at path as it was.  The blocks follow each other from offset 0.  False (errno set) when the file
// could not be written.
bool ReplaceWholeFile(const char* path, std::initializer_list<std::string_view> blocks);

// The bytes of a record or an array of them as a block of a file.
template <class T>
std::string_view BlockOf(const T* data, std::size_t count = 1) {
  return {reinterpret_cast<const char*>(data), count * sizeof(T)};
}

}  // namespace sifterra
