#include "ticklonnet/UserProof.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>


namespace kivnet {
namespace {

constexpr std::size_t kDigestSize = 32;

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

std::string RandomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
    throw std::runtime_error("the system's random generator failed");
  }
  return bytes;
}

std::string StoredPasswordForm(std::string_view password, std::string_view salt, std::uint32_t iterations) {
  std::string form(kDigestSize, '\0');
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), Bytes(salt), static_cast<int>(salt.size()),
                    static_cast<int>(iterations), EVP_sha256(), static_cast<int>(form.size()),
                    reinterpret_cast<unsigned char*>(form.data()));
  return form;
}

std::string ProofOfUser(std::string_view storedForm, std::string_view nonce, std::string_view account,
                        std::string_view netAddress) {
  // Each part goes in with its length, so no two different triples read the same.
  std::string signed_;
  for (std::string_view part : {nonce, account, netAddress}) {
    const auto size = static_cast<std::uint32_t>(part.size());
    for (int shift = 0; shift < 32; shift += 8) signed_.push_back(static_cast<char>((size >> shift) & 0xFF));
    signed_.append(part);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), storedForm.data(), static_cast<int>(storedForm.size()), Bytes(signed_), signed_.size(), digest,
       &length);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

bool SameProof(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace kivnet
