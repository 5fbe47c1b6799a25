/*
 * Turns numbers and texts into the bytes of a record file and back, and loads and stores such
 * files whole. A file is a header of magic, version and record count, followed by the fields with
 * nothing between them; a text is its length and then its bytes. QikWriter appends to m_bytes,
 * while QikReader cuts fields off the front of m_rest, so both sides must go through the fields in
 * the same order. The QikKind bounds are checked on the way out and again on the way in.
 */
#include "QikCodec.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "ticklon/TransmitPacket.h"
#include "win/path.h"

namespace fs = std::filesystem;

namespace ticklon {
namespace {

constexpr std::int32_t kQikVersion = 1;
constexpr std::size_t kNumberBytes = 4;
constexpr std::size_t kHeaderBytes = 12;  // magic, version, count

std::span<const BYTE> AsBytes(std::string_view bytes) {
  return {reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()};
}

void AppendNumber(std::string& bytes, std::int32_t value) {
  const std::size_t at = bytes.size();
  bytes.resize(at + kNumberBytes);
  WriteInt32(std::span(reinterpret_cast<BYTE*>(bytes.data()), bytes.size()), at, value);
}

std::string_view PathText(LPCSTR path) { return path != nullptr ? std::string_view(path) : std::string_view(); }

}  // namespace

// Each text also costs a number for its length. With 1 record of 3 numbers and 1 text of up to 10
// bytes, a record takes 4 * (3 + 1) + 10 = 26 bytes and the file at most 12 + 26 = 38.
std::size_t QikKind::MaxFileBytes() const {
  const std::size_t recordBytes = kNumberBytes * (numbersPerRecord + textsPerRecord) + maxTextBytes * textsPerRecord;
  return kHeaderBytes + maxRecords * recordBytes;
}

QikWriter::QikWriter(const QikKind& kind, std::size_t count) : m_kind(kind), m_bytes(kind.magic) {
  AppendNumber(m_bytes, kQikVersion);
  AppendNumber(m_bytes, static_cast<std::int32_t>(count));
}

void QikWriter::Number(std::int32_t value) { AppendNumber(m_bytes, value); }

bool QikWriter::Text(const CString& text) {
  const auto length = static_cast<std::size_t>(text.GetLength());
  // Checked before the length is appended, so a refused text leaves no half-written field behind.
  if (length > m_kind.maxTextBytes) return false;
  AppendNumber(m_bytes, text.GetLength());
  m_bytes.append(text.GetString(), length);
  return true;
}

QikReader::QikReader(const QikKind& kind, std::string_view bytes) : m_kind(kind), m_rest(bytes) {}

bool QikReader::Take(std::size_t size, std::string_view& taken) {
  if (size > m_rest.size()) return false;
  taken = m_rest.substr(0, size);
  m_rest.remove_prefix(size);
  return true;
}

// Lengths and counts are read as unsigned so that a negative one fails the upper bound check: -1
// becomes 4294967295.
bool QikReader::TakeUnsigned(std::uint32_t& value) {
  if (m_rest.size() < kNumberBytes) return false;
  value = static_cast<std::uint32_t>(ReadInt32(AsBytes(m_rest), 0));
  m_rest.remove_prefix(kNumberBytes);
  return true;
}

bool QikReader::Header(std::size_t& count) {
  std::string_view magic;
  std::uint32_t version = 0;
  std::uint32_t records = 0;
  // Kept so that a failure after the magic or the version was already taken can put everything
  // back.
  const std::string_view whole = m_rest;
  if (!Take(m_kind.magic.size(), magic) || magic != m_kind.magic || !TakeUnsigned(version) ||
      version != kQikVersion || !TakeUnsigned(records) || records > m_kind.maxRecords) {
    m_rest = whole;
    return false;
  }
  count = records;
  return true;
}

bool QikReader::Number(std::int32_t& value) {
  std::uint32_t bits = 0;
  if (!TakeUnsigned(bits)) return false;
  value = static_cast<std::int32_t>(bits);
  return true;
}

bool QikReader::Text(CString& text) {
  const std::string_view whole = m_rest;
  std::uint32_t length = 0;
  std::string_view bytes;
  if (!TakeUnsigned(length) || length > m_kind.maxTextBytes || !Take(length, bytes)) {
    m_rest = whole;
    return false;
  }
  text = CString(bytes);
  return true;
}

QikFileResult LoadQikFile(LPCSTR path, const QikKind& kind, std::string& bytes) {
  const std::string file = win::MapPath(PathText(path));
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  // The test for a missing file comes before the one on error, since status may set error for a
  // missing file as well.
  if (file.empty() || status.type() == fs::file_type::not_found) return QikFileResult::Missing;
  if (error || !fs::is_regular_file(status)) return QikFileResult::ReadFailed;
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) return QikFileResult::ReadFailed;
  // The size is tested before reading, so an oversized file is never loaded into memory.
  if (size > kind.MaxFileBytes()) return QikFileResult::Damaged;
  std::optional<std::string> content = win::ReadWholeFile(file);
  // The file can still vanish between the status check and the read; that too counts as Missing.
  if (!content) return errno == ENOENT ? QikFileResult::Missing : QikFileResult::ReadFailed;
  bytes = std::move(*content);
  return QikFileResult::Ok;
}

QikFileResult StoreQikFile(LPCSTR path, std::string_view bytes) {
  const std::string file = win::MapPathForCreate(PathText(path));
  if (file.empty()) return QikFileResult::WriteFailed;
  std::error_code error;
  // The error is not looked at here: the result depends on Write and Commit alone.
  fs::create_directories(fs::path(file).parent_path(), error);
  win::AtomicFile output(file);
  const bool written = output.Write(bytes) && output.Commit(win::AtomicFile::IfExists::Replace);
  return written ? QikFileResult::Ok : QikFileResult::WriteFailed;
}

}  // namespace ticklon
