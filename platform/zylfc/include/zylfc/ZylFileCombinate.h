// A bundle of named files in one file, each with its contents and its stamp (the local date packed yyyymmdd
// and time packed hhmmss, as read_ZfcFile gives them).
//
// Entry names are the names the files were added under, usually their Windows paths.  They come from
// whoever made the bundle: a caller that writes entries to disk must check each name (win/path.h
// IsPlainFileName on the part it uses) and never let a name choose the folder it writes to.
//
// The file, little-endian:
//   "ZCB1", uint32 entry count,
//   per entry: uint32 name length, the name (GBK, no NUL), int32 date, int32 time, uint32 data length, the data,
//   uint32 CRC-32 (CZylDataChannelCtrl::CalCRC) of everything before it.
// A file that is damaged, short or long, over kMaxBundleSize, with an empty or repeated name (names compare
// exactly, case included), with more entries than its size can hold, or whose lengths run past its end is
// refused as a whole.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "win/cstring.h"
#include "win/types.h"

class CZylFileCombinate {
 public:
  static constexpr std::size_t kMaxBundleSize = 256u << 20;

  // ---- Reading -----------------------------------------------------------------------------------------

  // Replaces the bundle's entries with those of the file at path (a Windows path).  FALSE, with the bundle
  // empty, when the file can't be read or is refused.
  BOOL OpenCombinatedFile(LPCSTR path);
  // The position of the first entry; null when the bundle is empty.  Adding or removing entries makes
  // positions taken before stale.
  POSITION GetFirstFilePosition() const;
  // The name of the entry at position into name; position moves to the next entry (null after the last).
  void GetNextFile(POSITION& position, CString& name) const;
  // The entry named name: its data in a buffer of length + 1 bytes whose last byte is 0, which the caller
  // frees with delete[], and its stamp.  FALSE (outputs untouched) when there is no such entry.
  BOOL ReadFile(LPCSTR name, char*& data, int& length, int& date, int& time) const;
  int GetFileCount() const;

  // ---- Changing ----------------------------------------------------------------------------------------

  // Adds the file at path (a Windows path) under the path as its name, with the file's stamp; an entry of
  // that name is replaced.  FALSE when the file can't be read.
  BOOL AddFile(LPCSTR path);
  // Adds length bytes of data under name with a stamp; an entry of that name is replaced.  FALSE for an
  // empty name, a negative length or null data with a length.
  BOOL AddFileData(LPCSTR name, const void* data, int length, int date, int time);
  // FALSE when there is no such entry.
  BOOL RemoveFile(LPCSTR name);
  // Writes the bundle to path, replacing the file in one step; null path: the file it was opened from.
  // FALSE when there is no path or the file can't be written (the old file stays as it was).
  BOOL WriteCombinatedFile(LPCSTR path = nullptr);
  // A new bundle at bundlePath of the files, in order, each under its path.  FALSE, with nothing written,
  // when a file can't be read or the bundle can't be written.
  BOOL CreateCombinatedFile(LPCSTR bundlePath, const CStringArray& files);

 private:
  struct Entry {
    std::string name;
    std::string data;
    int date;
    int time;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
  };
  // Where each name lies in m_entries.
  using NameIndex = std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>>;

  Entry* Find(std::string_view name);
  const Entry* Find(std::string_view name) const;
  void IndexNames();

  std::vector<Entry> m_entries;  // in the order of the file
  NameIndex m_indexByName;
  std::string m_path;
};
