#include "TradePasswordForm.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <memory>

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

bool ReadExactly(int file, std::uint8_t* bytes, std::size_t size) {
  return ::read(file, bytes, size) == static_cast<ssize_t>(size);
}

// The user's key: read from keyFile, or made and written there (owner-only) when the file is missing.
bool LoadKey(const std::filesystem::path& keyFile, WipedKey& key) {
  int file = ::open(keyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (file >= 0) {
    const bool read = ReadExactly(file, key.bytes.data(), kKeyBytes);
    ::close(file);
    return read;
  }
  if (RAND_bytes(key.bytes.data(), kKeyBytes) != 1) return false;
  std::error_code error;
  std::filesystem::create_directories(keyFile.parent_path(), error);
  file = ::open(keyFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  if (file < 0) return false;
  const bool written = ::write(file, key.bytes.data(), kKeyBytes) == static_cast<ssize_t>(kKeyBytes);
  ::close(file);
  return written;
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
