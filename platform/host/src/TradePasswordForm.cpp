#include "TradePasswordForm.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "win/path.h"

namespace zylhost {
namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
constexpr char kHexDigits[] = "0123456789abcdef";

using KeyBytes = std::array<std::uint8_t, kKeyBytes>;
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

struct WipedKey {
  KeyBytes bytes{};
  ~WipedKey() { tradesvc::Wipe(bytes.data(), bytes.size()); }
};

// A key file is the key alone, written beside and put in place whole.  One shorter than a key is one whose
// writing was cut short; it never sealed a password (a seal waits for the key's write), so a new key takes its
// place.
constexpr int kKeyAttempts = 3;  // another process may make or mend the key at the same moment
constexpr mode_t kKeyPermissions = S_IRUSR | S_IWUSR;

class Descriptor {
 public:
  explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
  ~Descriptor() {
    if (m_descriptor >= 0) ::close(m_descriptor);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return m_descriptor; }

 private:
  int m_descriptor;
};

// The bytes read from file into bytes, up to size of them (fewer at its end); -1 when reading fails.
ssize_t ReadUpTo(int file, std::uint8_t* bytes, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t read = ::read(file, bytes + got, size - got);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return -1;
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  return static_cast<ssize_t>(got);
}

// Makes a key and puts it at keyFile: beside a file that is there only when ifExists is Replace.
bool WriteNewKey(const std::filesystem::path& keyFile, WipedKey& key, win::AtomicFile::IfExists ifExists) {
  if (RAND_bytes(key.bytes.data(), kKeyBytes) != 1) return false;
  win::AtomicFile file(keyFile.string(), kKeyPermissions);
  return file.Write(std::string_view(reinterpret_cast<const char*>(key.bytes.data()), kKeyBytes)) &&
         file.Commit(ifExists);
}

// Replaces the cut-short key file open as shortFile, unless another process mended it first (false, errno
// EAGAIN: read it again).  The lock keeps two menders from each putting a key of their own in place.
bool ReplaceShortKey(const std::filesystem::path& keyFile, int shortFile, WipedKey& key) {
  if (::flock(shortFile, LOCK_EX) != 0) return false;
  struct stat opened {}, current {};
  if (::fstat(shortFile, &opened) != 0) return false;
  if (::lstat(keyFile.c_str(), &current) != 0 || current.st_ino != opened.st_ino || current.st_dev != opened.st_dev) {
    errno = EAGAIN;
    return false;
  }
  return WriteNewKey(keyFile, key, win::AtomicFile::IfExists::Replace);
}

// The user's key: read from keyFile, or made and put there (owner-only) when the file is missing or cut short.
bool LoadKey(const std::filesystem::path& keyFile, WipedKey& key) {
  std::error_code error;
  std::filesystem::create_directories(keyFile.parent_path(), error);
  for (int attempt = 0; attempt < kKeyAttempts; ++attempt) {
    const Descriptor file(::open(keyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.Get() < 0) {
      if (errno != ENOENT) return false;
      if (WriteNewKey(keyFile, key, win::AtomicFile::IfExists::Fail)) return true;
      if (errno != EEXIST) return false;
      continue;  // another process made it first: read theirs
    }
    const ssize_t read = ReadUpTo(file.Get(), key.bytes.data(), kKeyBytes);
    if (read == static_cast<ssize_t>(kKeyBytes)) return true;
    if (read < 0) return false;
    if (ReplaceShortKey(keyFile, file.Get(), key)) return true;
    if (errno != EAGAIN) return false;
  }
  return false;
}

std::string Hex(const std::uint8_t* bytes, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text += kHexDigits[bytes[i] >> 4];
    text += kHexDigits[bytes[i] & 0xF];
  }
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool FromHex(std::string_view text, tradesvc::WipedBytes& bytes) {
  if (text.size() % 2) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexValue(text[i]), low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return true;
}

}  // namespace

std::optional<std::string> SealPassword(std::string_view password, const std::filesystem::path& keyFile) {
  WipedKey key;
  if (!LoadKey(keyFile, key)) return std::nullopt;
  tradesvc::WipedBytes sealed(kNonceBytes + password.size() + kTagBytes);
  if (RAND_bytes(sealed.data(), kNonceBytes) != 1) return std::nullopt;
  Cipher cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int written = 0, last = 0;
  const auto* plain = reinterpret_cast<const std::uint8_t*>(password.data());
  if (!cipher || EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), sealed.data()) != 1 ||
      EVP_EncryptUpdate(cipher.get(), sealed.data() + kNonceBytes, &written, plain,
                        static_cast<int>(password.size())) != 1 ||
      EVP_EncryptFinal_ex(cipher.get(), sealed.data() + kNonceBytes + written, &last) != 1 ||
      EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes,
                          sealed.data() + kNonceBytes + password.size()) != 1)
    return std::nullopt;
  return kPasswordFormPrefix + Hex(sealed.data(), sealed.size());
}

std::optional<tradesvc::WipedBytes> OpenPassword(std::string_view form, const std::filesystem::path& keyFile) {
  if (form.empty()) return tradesvc::WipedBytes();
  tradesvc::WipedBytes sealed;
  if (!form.starts_with(kPasswordFormPrefix) || !FromHex(form.substr(sizeof kPasswordFormPrefix - 1), sealed) ||
      sealed.size() < kNonceBytes + kTagBytes)
    return std::nullopt;
  WipedKey key;
  if (!std::filesystem::exists(keyFile) || !LoadKey(keyFile, key)) return std::nullopt;
  const std::size_t size = sealed.size() - kNonceBytes - kTagBytes;
  tradesvc::WipedBytes plain(size + 1);  // never empty, so its data is a real buffer
  Cipher cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int written = 0, last = 0;
  if (!cipher || EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), sealed.data()) != 1 ||
      EVP_DecryptUpdate(cipher.get(), plain.data(), &written, sealed.data() + kNonceBytes, static_cast<int>(size)) !=
          1 ||
      EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, sealed.data() + kNonceBytes + size) != 1 ||
      EVP_DecryptFinal_ex(cipher.get(), plain.data() + written, &last) != 1)
    return std::nullopt;
  plain.resize(size);
  return plain;
}

}  // namespace zylhost
