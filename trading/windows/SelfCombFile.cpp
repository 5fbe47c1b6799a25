/*
 * Turns a list of fixed-size combination records into a file's bytes and back. Load reads the
 * header, lets HeldRecords decide how many records count, and reads those straight into the
 * result; Decode applies the same rule to bytes already in memory. Save sends a new header, the
 * records and the old file's tail through one win::AtomicFile and commits last. Nothing is
 * remembered between calls.
 */
#include "windows/SelfCombFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "win/path.h"

namespace kestro::selfcomb {
namespace {

constexpr char kFilePrefix[] = "\\userbomb_";
constexpr char kBannerTitle[] = "ZylQor Stock/Futures Workstation SelfComb File.";
constexpr char kBannerBreak[] = "\x0A\x0D";
constexpr char kBannerText[] = "The user's own stock combinations, one record per entry.";
constexpr char kBannerEnd = 0x1A;
static_assert(sizeof kBannerText - 1 == 56);
// 47 + 2 + 56 + 1 = 106 bytes, within the 130 of banner. Header copies the parts without a check
// of its own and relies on this.
static_assert(sizeof kBannerTitle - 1 + sizeof kBannerBreak - 1 + sizeof kBannerText - 1 + 1 <=
              sizeof tagSelfCombFileHead::banner);
constexpr std::size_t kHeadSize = sizeof(tagSelfCombFileHead);
constexpr std::size_t kRecordSize = sizeof(tagSelfCombRecord);
constexpr mode_t kFileMode = S_IRUSR | S_IWUSR;
constexpr int kOpenFlags = O_NOFOLLOW | O_CLOEXEC;

bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Closes its descriptor when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
  ~FileDescriptor() {
    if (m_descriptor >= 0) ::close(m_descriptor);
  }
  // A copy would close the same descriptor number a second time, by when it may belong to another
  // file.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return m_descriptor; }
  // Open, and a plain file (a folder or a pipe is no combinations file); its length into length.
  bool IsPlainFile(off_t* length = nullptr) const {
    struct stat status {};
    if (m_descriptor < 0 || ::fstat(m_descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    if (length) *length = status.st_size;
    return true;
  }

 private:
  int m_descriptor;
};

// Without O_TRUNC, a file that has appeared since the caller looked keeps its contents.
int OpenForWriting(const std::string& windowsPath) {
  return ::open(win::MapPathForCreate(windowsPath).c_str(), O_RDWR | O_CREAT | kOpenFlags, kFileMode);
}

// Reads at most size bytes at offset into buffer; the bytes read, or nullopt when reading fails.
std::optional<std::size_t> ReadAt(int descriptor, void* buffer, std::size_t size, off_t offset) {
  char* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(descriptor, bytes + done, size - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    // The end of the file is no failure: the caller sees it as a count below size.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// Appends to `to` the bytes of from after offset end up to its length: what lay after the last record stays
// there.  True when there are none.
bool CopyTail(int from, off_t end, off_t length, win::AtomicFile& to) {
  std::vector<char> chunk(kRecordSize);
  // Example: 1 record saved over a file of 3 (32,800 bytes) starts at 11,104 and copies 21,696
  // bytes, the two later records. When end is at or past length the loop never runs, so from may
  // then be -1, as it is when Save finds no old file.
  for (off_t at = end; at < length;) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(length - at, static_cast<off_t>(chunk.size())));
    const std::optional<std::size_t> got = ReadAt(from, chunk.data(), want, at);
    if (!got) return false;
    if (*got == 0) return true;  // shortened meanwhile
    if (!to.Write(std::string_view(chunk.data(), *got))) return false;
    at += static_cast<off_t>(*got);
  }
  return true;
}

// The records a file of length bytes that begins with head holds in full, as far as its header counts them.
std::size_t HeldRecords(std::string_view head, std::size_t length) {
  // Both lengths matter: the first guards the memcpy, the second keeps the unsigned subtraction
  // below from wrapping round.
  if (head.size() < kHeadSize || length < kHeadSize) return 0;
  tagSelfCombFileHead fields{};
  std::memcpy(&fields, head.data(), kHeadSize);
  // A negative count must stop here; cast to size_t it would be huge and admit every record the
  // length allows.
  if (fields.nCount < 1 || fields.nRecordSize != static_cast<int>(kRecordSize)) return 0;
  // Example: a count of 5 in a file of 22,500 bytes gives min(5, 22,244 / 10,848) = 2.
  return std::min(static_cast<std::size_t>(fields.nCount), (length - kHeadSize) / kRecordSize);
}

}  // namespace

std::optional<std::string> FileName(std::string_view folder, std::string_view customer) {
  if (!std::all_of(customer.begin(), customer.end(), IsNameByte)) return std::nullopt;
  std::string name(folder);
  name += kFilePrefix;
  name += customer;
  return name;
}

std::vector<tagSelfCombRecord> Decode(std::string_view bytes) {
  const std::size_t count = HeldRecords(bytes, bytes.size());
  std::vector<tagSelfCombRecord> records(count);
  if (count > 0) std::memcpy(records.data(), bytes.data() + kHeadSize, count * kRecordSize);
  return records;
}

tagSelfCombFileHead Header(int count) {
  tagSelfCombFileHead head{};
  char* at = head.banner;
  // The parts go in without their terminators, so the end byte lands at banner[105] and the rest
  // stays zero.
  for (const std::string_view part : {std::string_view(kBannerTitle), std::string_view(kBannerBreak),
                                      std::string_view(kBannerText)}) {
    std::memcpy(at, part.data(), part.size());
    at += part.size();
  }
  *at = kBannerEnd;
  head.nCount = count;
  head.nRecordSize = static_cast<int>(kRecordSize);
  return head;
}

std::optional<std::vector<tagSelfCombRecord>> Load(const std::string& windowsPath) {
  FileDescriptor file(::open(win::MapPath(windowsPath).c_str(), O_RDONLY | kOpenFlags));
  // Only a missing file is created. After any other failure the descriptor is -1 and IsPlainFile
  // below turns it into nullopt.
  if (file.Get() < 0 && errno == ENOENT) {
    // The new file stays at zero bytes, without a header; a later Load reads a short header from
    // it and so finds no records.
    const FileDescriptor created(OpenForWriting(windowsPath));
    if (!created.IsPlainFile()) return std::nullopt;
    return std::vector<tagSelfCombRecord>{};
  }
  off_t length = 0;
  if (!file.IsPlainFile(&length)) return std::nullopt;
  std::string head(kHeadSize, '\0');
  const std::optional<std::size_t> headRead = ReadAt(file.Get(), head.data(), kHeadSize, 0);
  if (!headRead) return std::nullopt;
  head.resize(*headRead);
  // The records go straight into their place; a file that shrank meanwhile gives the records it still held.
  std::vector<tagSelfCombRecord> records(HeldRecords(head, static_cast<std::size_t>(length)));
  const std::optional<std::size_t> read =
      ReadAt(file.Get(), records.data(), records.size() * kRecordSize, static_cast<off_t>(kHeadSize));
  if (!read) return std::nullopt;
  // The division drops a last record that was read only in part.
  records.resize(*read / kRecordSize);
  return records;
}

bool Save(const std::string& windowsPath, const tagSelfCombRecord* records, int count) {
  const std::string path = win::MapPathForCreate(windowsPath);
  const FileDescriptor old(::open(path.c_str(), O_RDONLY | kOpenFlags));
  off_t oldLength = 0;
  // An old file that exists but can't be opened stops the save, since replacing it would lose the
  // tail that CopyTail has to carry over.
  if (old.Get() >= 0 ? !old.IsPlainFile(&oldLength) : errno != ENOENT) return false;
  const tagSelfCombFileHead head = Header(count);
  // With a count of 0 or less the tail begins right after the header, so the old records stay in
  // the file as uncounted bytes.
  const std::size_t recordBytes = count > 0 ? static_cast<std::size_t>(count) * kRecordSize : 0;
  win::AtomicFile file(path, kFileMode);
  // The chain stops at the first failure, so Commit is reached only after every write has
  // succeeded.
  return file.Write(std::string_view(reinterpret_cast<const char*>(&head), kHeadSize)) &&
         file.Write(std::string_view(reinterpret_cast<const char*>(records), recordBytes)) &&
         CopyTail(old.Get(), static_cast<off_t>(kHeadSize + recordBytes), oldLength, file) &&
         file.Commit(win::AtomicFile::IfExists::Replace);
}

}  // namespace kestro::selfcomb
