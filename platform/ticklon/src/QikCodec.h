// Reading and writing the record files of ticklon/QikFile.h: a kind describes one file's magic and bounds,
// QikWriter and QikReader put and take the fields, ReadRecordFile and WriteRecordFile do a whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ticklon/QikFile.h"
#include "win/cstring.h"
#include "win/types.h"

namespace ticklon {

struct QikKind {
  std::string_view magic;        // four bytes
  std::size_t maxRecords;
  std::size_t numbersPerRecord;  // the record's layout, for the bound on the file's size
  std::size_t textsPerRecord;
  std::size_t maxTextBytes;

  // The largest file a reader takes: the header and maxRecords records of the longest texts.
  std::size_t MaxFileBytes() const;
};

// Writes the header for `count` records, then the fields in the order they are put.
class QikWriter {
 public:
  QikWriter(const QikKind& kind, std::size_t count);

  void Number(std::int32_t value);
  // False, with nothing written, when the text is longer than the kind takes.
  bool Text(const CString& text);
  const std::string& Bytes() const { return m_bytes; }

 private:
  const QikKind& m_kind;
  std::string m_bytes;
};

// Takes the header and then fields from the front of the bytes.  Every call answers false, taking nothing,
// when what it would take is not there whole or is beyond the kind's bounds.
class QikReader {
 public:
  QikReader(const QikKind& kind, std::string_view bytes);

  // The magic, the version and the record count (at most the kind's maxRecords).
  bool Header(std::size_t& count);
  bool Number(std::int32_t& value);
  bool Text(CString& text);
  bool AtEnd() const { return m_rest.empty(); }

 private:
  bool Take(std::size_t size, std::string_view& taken);
  bool TakeUnsigned(std::uint32_t& value);

  const QikKind& m_kind;
  std::string_view m_rest;
};

// The file's bytes when it is there and no longer than the kind's bound (longer: Damaged).
QikFileResult LoadQikFile(LPCSTR path, const QikKind& kind, std::string& bytes);
// Writes the bytes as the file, making its folder first when it is missing.
QikFileResult StoreQikFile(LPCSTR path, std::string_view bytes);

// A whole file of records: each record is read by readOne(reader, record) and written by
// writeOne(writer, record), both answering false when a field would not go.
template <typename Record, typename ReadOne>
QikFileResult ReadRecordFile(LPCSTR path, const QikKind& kind, std::vector<Record>& records, ReadOne readOne) {
  records.clear();
  std::string bytes;
  if (const QikFileResult loaded = LoadQikFile(path, kind, bytes); loaded != QikFileResult::Ok) return loaded;
  QikReader reader(kind, bytes);
  std::size_t count = 0;
  if (!reader.Header(count)) return QikFileResult::Damaged;
  std::vector<Record> read;
  for (std::size_t i = 0; i < count; ++i) {
    Record record{};
    if (!readOne(reader, record)) return QikFileResult::Damaged;
    read.push_back(std::move(record));
  }
  if (!reader.AtEnd()) return QikFileResult::Damaged;
  records = std::move(read);
  return QikFileResult::Ok;
}

template <typename Record, typename WriteOne>
QikFileResult WriteRecordFile(LPCSTR path, const QikKind& kind, std::span<const Record> records, WriteOne writeOne) {
  if (records.size() > kind.maxRecords) return QikFileResult::TooLarge;
  QikWriter writer(kind, records.size());
  for (const Record& record : records) {
    if (!writeOne(writer, record)) return QikFileResult::TooLarge;
  }
  return StoreQikFile(path, writer.Bytes());
}

}  // namespace ticklon
