/*
 * Proves knowledge of a password over a challenge without sending it, with HMAC-SHA-256 in the
 * manner of SCRAM. The salted password yields a client key, whose hash is the stored key, and a
 * server key. ProofOfUser masks the client key with a signature made under the stored key;
 * ProofMatches lifts the mask and compares hashes, so it needs only the stored key.
 * ServerSignature proves the other direction, over the welcome terms. Both ends must pass the same
 * values, byte for byte.
 */
#include "ticklonnet/UserProof.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <initializer_list>
#include <stdexcept>

namespace kivnet {
namespace {

constexpr std::string_view kClientKeyLabel = "Client Key";
constexpr std::string_view kServerKeyLabel = "Server Key";

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::string Hmac(std::string_view key, std::string_view message) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), Bytes(message), message.size(), digest, &length);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string Sha256(std::string_view bytes) {
  std::string digest(SHA256_DIGEST_LENGTH, '\0');
  SHA256(Bytes(bytes), bytes.size(), reinterpret_cast<unsigned char*>(digest.data()));
  return digest;
}

// Lowest byte first, whatever the machine's own order, so both ends sign the same bytes: 4096
// (0x1000) becomes 00 10 00 00.
void AppendSignedWord(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The parts, each with its length, so no two different lists read the same.
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view part : parts) {
    // Without lengths, {"ab", "c"} and {"a", "bc"} would both read "abc" and share a signature;
    // with them the first starts with 02 and the second with 01.
    AppendSignedWord(joined, static_cast<std::uint32_t>(part.size()));
    joined.append(part);
  }
  return joined;
}

// The signature over the challenge.
std::string Signature(std::string_view storedKey, std::string_view nonce, std::string_view account,
                      std::string_view netAddress) {
  return Hmac(storedKey, Joined({nonce, account, netAddress}));
}

// a XOR b, of equal lengths.
std::string Xor(std::string a, std::string_view b) {
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>(a[i] ^ b[i]);
  return a;
}

}  // namespace

std::string RandomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  // Throws rather than hand back the zero-filled string as if it were random.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
    throw std::runtime_error("the system's random generator failed");
  }
  return bytes;
}

std::string SaltedPassword(std::string_view password, std::string_view salt, std::uint32_t iterations) {
  std::string salted(SHA256_DIGEST_LENGTH, '\0');
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), Bytes(salt), static_cast<int>(salt.size()),
                    static_cast<int>(iterations), EVP_sha256(), static_cast<int>(salted.size()),
                    reinterpret_cast<unsigned char*>(salted.data()));
  return salted;
}

std::string StoredKeyOf(std::string_view saltedPassword) { return Sha256(Hmac(saltedPassword, kClientKeyLabel)); }

std::string ServerKeyOf(std::string_view saltedPassword) { return Hmac(saltedPassword, kServerKeyLabel); }

std::string ServerSignature(std::string_view serverKey, const WelcomeTerms& terms) {
  std::string iterations;
  AppendSignedWord(iterations, terms.iterations);
  return Hmac(serverKey, Joined({kServerKeyLabel, terms.sessionNonce, terms.nonce, terms.account, terms.netAddress, terms.salt,
                                 iterations, terms.userID}));
}

bool ServerSignatureMatches(std::string_view serverKey, const WelcomeTerms& terms, std::string_view signature) {
  const std::string expected = ServerSignature(serverKey, terms);
  // Lengths first: CRYPTO_memcmp reads expected.size() bytes from both sides, in a time that does
  // not tell where they differ.
  return signature.size() == expected.size() &&
         CRYPTO_memcmp(signature.data(), expected.data(), expected.size()) == 0;
}

std::string ProofOfUser(std::string_view saltedPassword, std::string_view nonce, std::string_view account,
                        std::string_view netAddress) {
  const std::string clientKey = Hmac(saltedPassword, kClientKeyLabel);
  return Xor(clientKey, Signature(Sha256(clientKey), nonce, account, netAddress));
}

bool ProofMatches(std::string_view storedKey, std::string_view proof, std::string_view nonce,
                  std::string_view account, std::string_view netAddress) {
  const std::string signature = Signature(storedKey, nonce, account, netAddress);
  // Xor reads the signature at each index of the proof, and the comparison below reads
  // storedKey.size() bytes of a 32-byte hash, so both lengths must be settled before either runs.
  if (proof.size() != signature.size() || storedKey.size() != signature.size()) return false;
  // The same XOR twice cancels out: a key byte 0x5A masked with 0x0F travels as 0x55, and 0x55 ^
  // 0x0F is 0x5A again.
  const std::string recovered = Sha256(Xor(std::string(proof), signature));
  return CRYPTO_memcmp(recovered.data(), storedKey.data(), storedKey.size()) == 0;
}

}  // namespace kivnet
