// The attachment files the mail service's users upload, held in memory: a file is created with its declared size
// and gets a generated server name, then its bytes arrive in chunks, each at the file's current end.
//
// A server name is "DT" and a six-digit sequence number, followed by the extension of the client's file name when
// that is 1 to 10 ASCII letters and digits ("DT000001.doc").  Nothing of the client's name but such an extension
// reaches it, so the name is never a path.
//
// A chunk is refused with an error (and changes nothing) when the file is unknown or another user's, when its
// offset is not the file's current end, or when it would take the file past its declared size.  The owner can
// make a chunk fail a number of times first (FailChunk), as a service that could not write it; chunk n is the
// n-th chunk of the file counted from 0, the one at the file's end after n accepted chunks.  Every chunk that
// reaches a file is recorded (Chunks), accepted or not.
//
// An upload that never completes is given up by its client (the mail goes without it, or not at all; the service
// is never told): one that has had no accepted chunk for kAbandonedAfterSeconds since it was created or last
// grew is dropped (DropAbandoned, which the service runs at every call), so no half-written part stays stored.
// A complete file stays.
//
// Not thread-safe: its owner serialises the calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zylwebsvc {

struct UploadedFile {
  std::string serverName;
  std::string ownerId;
  std::string title;  // the client's file name, as it was given (UTF-8)
  std::int64_t declaredSize = 0;
  std::string bytes;  // what has been assembled so far

  bool IsComplete() const { return static_cast<std::int64_t>(bytes.size()) == declaredSize; }
  bool operator==(const UploadedFile&) const = default;
};

struct ChunkCall {
  std::string serverName;
  std::int64_t offset = 0;
  std::size_t length = 0;
  std::optional<std::string> error;  // nullopt when the chunk was written

  bool operator==(const ChunkCall&) const = default;
};

class MailUploads {
 public:
  // The longest client file name taken, in bytes: the client's field of 256 with its terminating zero.
  static constexpr std::size_t kMaxTitleBytes = 255;
  // The error of a chunk made to fail by FailChunk.
  static constexpr std::string_view kChunkFailure = "the chunk could not be written";
  // How long an incomplete upload waits for its next chunk before it counts as given up: ten minutes, far past
  // the client's time-out for one answer.
  static constexpr std::time_t kAbandonedAfterSeconds = 600;

  // The new file's server name, or nullopt with the error: the title is empty or longer than kMaxTitleBytes, or
  // the size is negative.  `now` is the time of the call (seconds since 1970 UTC), as for Append.
  std::optional<std::string> Create(std::string_view ownerId, std::string_view title, std::int64_t declaredSize,
                                    std::time_t now, std::string& error);
  // Writes the chunk at `offset` of the user's file; false with the error when it is refused.  The chunk last
  // written, sent again with the same bytes (its client never heard the first answer), is taken again without
  // being written twice.
  bool Append(std::string_view ownerId, std::string_view serverName, std::int64_t offset, std::string_view data,
              std::time_t now, std::string& error);
  // Drops every incomplete upload that has waited kAbandonedAfterSeconds or longer for a chunk at `now`.
  void DropAbandoned(std::time_t now);

  // Chunk `chunkIndex` of files with the client name `title` ("" for every file) fails the next `times` times it
  // arrives at the right offset; 0 times ends a failure set before.
  void FailChunk(std::string title, int chunkIndex, int times);

  // Null for an unknown name.
  const UploadedFile* Find(std::string_view serverName) const;
  // In the order they were created.
  std::vector<UploadedFile> Files() const;
  // Oldest first.
  const std::vector<ChunkCall>& Chunks() const { return m_chunks; }

 private:
  struct Upload {
    UploadedFile file;
    std::time_t lastGrown = 0;  // when it was created or last took a chunk
    int chunksWritten = 0;
    std::int64_t lastChunkOffset = -1;  // where the chunk last written begins; -1 before the first
  };

  // Whether the upload's next chunk is one the owner made fail, counting the failure.
  bool TakePlannedFailure(const Upload& upload);

  static std::string_view NameOfUpload(const Upload& upload) { return upload.file.serverName; }
  Upload* FindUpload(std::string_view serverName);
  // Whether the chunk is the one last written to the user's upload, sent again byte for byte.
  static bool IsLastChunkAgain(const Upload* upload, std::string_view ownerId, std::int64_t offset,
                               std::string_view data);
  // Why the chunk can't be written to the upload (null when unknown), or nullopt when it can.
  static std::optional<std::string> RefusalOf(const Upload* upload, std::string_view ownerId, std::int64_t offset,
                                              std::size_t length);

  std::vector<Upload> m_uploads;
  std::map<std::pair<std::string, int>, int> m_plannedFailures;  // (title, chunk index) -> failures left
  std::vector<ChunkCall> m_chunks;
  int m_lastSequence = 0;
};

}  // namespace zylwebsvc
