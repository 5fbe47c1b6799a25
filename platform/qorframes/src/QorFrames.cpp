/*
 * Computes the login proof with OpenSSL's HMAC and compares proofs in constant time; a failed HMAC
 * gives an empty proof, and since SameProof refuses empty ones, two failed computations can't pass
 * as a match even though they are equal.
 */
#include "qorframes/QorFrames.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace qorframes {

std::string LoginProof(std::string_view nonce, std::string_view userID, std::string_view passwordDigest) {
  const std::string message = std::string(nonce) + std::string(userID);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), passwordDigest.data(), static_cast<int>(passwordDigest.size()),
           reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &length) == nullptr)
    return {};
  return std::string(reinterpret_cast<const char*>(mac), length);
}

bool SameProof(std::string_view a, std::string_view b) {
  return a.size() == b.size() && !a.empty() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace qorframes
