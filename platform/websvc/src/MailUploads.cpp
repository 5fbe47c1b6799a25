/*
 * Keeps the files users send in chunks in memory, from the announced name and size to the last
 * byte. Create hands out a server name, and Append then takes the chunks strictly in order, each
 * starting where the bytes so far end. An attempt meets the repeat check first, then the refusal
 * rules, then the planned failures, and is noted in m_chunks whichever way it ends. DropAbandoned
 * clears out unfinished files that have stopped growing.
 */
#include "websvc/MailUploads.h"

#include <algorithm>
#include <cstdio>

namespace zylwebsvc {
namespace {

constexpr std::size_t kMaxExtensionLength = 10;

bool IsAsciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// ".ext" of the client's file name when its extension is short and plain, else "".
std::string PlainExtensionOf(std::string_view title) {
  // Only what follows the last dot counts: "a.tar.gz" gives ".gz", while "photo" and "photo." give
  // "". The length limit leaves out the dot.
  const std::size_t dot = title.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view extension = title.substr(dot + 1);
  if (extension.empty() || extension.size() > kMaxExtensionLength ||
      !std::ranges::all_of(extension, IsAsciiLetterOrDigit))
    return {};
  return "." + std::string(extension);
}

std::string ServerName(int sequence, std::string_view title) {
  char name[16];
  // Six digits is the least width, not a limit: 12 gives "DT000012" and 1234567 gives "DT1234567".
  // Even the longest int fits the 16 bytes.
  std::snprintf(name, sizeof name, "DT%06d", sequence);
  return name + PlainExtensionOf(title);
}

}  // namespace

std::optional<std::string> MailUploads::Create(std::string_view ownerId, std::string_view title,
                                               std::int64_t declaredSize, std::time_t now, std::string& error) {
  if (title.empty() || title.size() > kMaxTitleBytes) {
    error = "the file name is empty or longer than " + std::to_string(kMaxTitleBytes) + " bytes";
    return std::nullopt;
  }
  if (declaredSize < 0) {
    error = "the file size " + std::to_string(declaredSize) + " is negative";
    return std::nullopt;
  }
  // The sequence moves on only after both checks, so a refused request uses up no number.
  UploadedFile file{ServerName(++m_lastSequence, title), std::string(ownerId), std::string(title), declaredSize, {}};
  return m_uploads.emplace_back(Upload{std::move(file), now}).file.serverName;
}

bool MailUploads::Append(std::string_view ownerId, std::string_view serverName, std::int64_t offset,
                         std::string_view data, std::time_t now, std::string& error) {
  Upload* upload = FindUpload(serverName);
  // A repeat of the last chunk succeeds without growing the file or renewing lastGrown. It has to
  // be recognised before RefusalOf, which would refuse it because its offset is no longer the
  // file's end.
  if (IsLastChunkAgain(upload, ownerId, offset, data)) {
    m_chunks.push_back({std::string(serverName), offset, data.size(), std::nullopt});
    return true;
  }
  std::optional<std::string> refusal = RefusalOf(upload, ownerId, offset, data.size());
  // The dereference relies on !refusal coming first, since RefusalOf refuses a null upload. A
  // chunk refused by the rules also leaves the planned failures uncounted.
  if (!refusal && TakePlannedFailure(*upload)) refusal = std::string(kChunkFailure);
  m_chunks.push_back({std::string(serverName), offset, data.size(), refusal});
  if (refusal) {
    error = std::move(*refusal);
    return false;
  }
  upload->lastChunkOffset = offset;
  upload->file.bytes.append(data);
  upload->lastGrown = now;
  ++upload->chunksWritten;
  return true;
}

void MailUploads::DropAbandoned(std::time_t now) {
  std::erase_if(m_uploads, [now](const Upload& upload) {
    return !upload.file.IsComplete() && now - upload.lastGrown >= kAbandonedAfterSeconds;
  });
}

bool MailUploads::IsLastChunkAgain(const Upload* upload, std::string_view ownerId, std::int64_t offset,
                                   std::string_view data) {
  if (upload == nullptr || upload->file.ownerId != ownerId || offset != upload->lastChunkOffset) return false;
  // Bytes are only ever appended, so everything from lastChunkOffset on is the last chunk. After
  // chunks of 100 and 50 bytes, a repeat must come at offset 100 with the same 50 bytes.
  const std::string_view written = std::string_view(upload->file.bytes).substr(static_cast<std::size_t>(offset));
  return written == data;
}

std::optional<std::string> MailUploads::RefusalOf(const Upload* upload, std::string_view ownerId,
                                                  std::int64_t offset, std::size_t length) {
  if (upload == nullptr || upload->file.ownerId != ownerId) return "the user has no file of that name";
  const UploadedFile& file = upload->file;
  const auto end = static_cast<std::int64_t>(file.bytes.size());
  if (offset < 0 || offset > file.declaredSize)
    return "the offset " + std::to_string(offset) + " lies outside the file's " + std::to_string(file.declaredSize) +
           " bytes";
  if (offset != end)
    return "the offset " + std::to_string(offset) + " is not the file's end " + std::to_string(end);
  // Compares with the room left instead of adding to the offset, so no sum can overflow. With 100
  // bytes declared and 60 held, a chunk of 50 is refused because only 40 fit.
  if (static_cast<std::int64_t>(length) > file.declaredSize - end)
    return "a chunk of " + std::to_string(length) + " bytes at " + std::to_string(offset) +
           " goes past the file's " + std::to_string(file.declaredSize) + " bytes";
  return std::nullopt;
}

bool MailUploads::TakePlannedFailure(const Upload& upload) {
  // A plan for the file's own title goes before one under the empty title, which fits whatever
  // file reaches that chunk index. A failure doesn't advance chunksWritten, so a plan with two
  // times fails the same chunk twice and then lets it pass.
  for (const std::string& title : {upload.file.title, std::string()}) {
    const auto planned = m_plannedFailures.find({title, upload.chunksWritten});
    if (planned == m_plannedFailures.end()) continue;
    if (--planned->second == 0) m_plannedFailures.erase(planned);
    return true;
  }
  return false;
}

void MailUploads::FailChunk(std::string title, int chunkIndex, int times) {
  if (times > 0)
    m_plannedFailures[{std::move(title), chunkIndex}] = times;
  else
    m_plannedFailures.erase({std::move(title), chunkIndex});
}

MailUploads::Upload* MailUploads::FindUpload(std::string_view serverName) {
  const auto upload = std::ranges::find(m_uploads, serverName, NameOfUpload);
  return upload == m_uploads.end() ? nullptr : &*upload;
}

const UploadedFile* MailUploads::Find(std::string_view serverName) const {
  const auto upload = std::ranges::find(m_uploads, serverName, NameOfUpload);
  return upload == m_uploads.end() ? nullptr : &upload->file;
}

std::vector<UploadedFile> MailUploads::Files() const {
  std::vector<UploadedFile> files;
  for (const Upload& upload : m_uploads) files.push_back(upload.file);
  return files;
}

}  // namespace zylwebsvc
