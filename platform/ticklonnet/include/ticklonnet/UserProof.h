// How a session proves its user to the messaging server without the password travelling, and without the
// server keeping anything a login can be made from.
//
// The salted password is PBKDF2-HMAC-SHA256 of the password with the account's salt and iteration count; the
// client key is HMAC-SHA256 keyed by it over "Client Key", and the server keeps only the stored key, SHA-256 of
// the client key (and the salt and the count).  When a session says hello the server sends a fresh nonce with
// the salt and the count; the session derives the client key from its password and answers it XORed with the
// signature, HMAC-SHA256 keyed by the stored key over the nonce, the account and the net address it connects
// under.  The server takes the signature off again and checks, in constant time, that the SHA-256 of what is
// left is the stored key.  Knowing the stored key gives the signature but not the client key, so a copy of the
// server's accounts proves nobody.  A nonce is used once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kivnet {

constexpr std::size_t kNonceSize = 32;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kStoredKeySize = 32;
constexpr std::uint32_t kProofIterations = 10000;
// The most iterations a session derives for a server (a server asking more is refused).
constexpr std::uint32_t kMaxProofIterations = 1000000;

// Random bytes from the system's generator (nonces and salts).
std::string RandomBytes(std::size_t count);

// What a session derives from its password for a challenge's salt and count.
std::string SaltedPassword(std::string_view password, std::string_view salt, std::uint32_t iterations);

// What the server keeps of a salted password.
std::string StoredKeyOf(std::string_view saltedPassword);

// The session's answer to a challenge.
std::string ProofOfUser(std::string_view saltedPassword, std::string_view nonce, std::string_view account,
                        std::string_view netAddress);

// Whether the answer proves the user whose stored key the server keeps, in time that depends only on the
// lengths.
bool ProofMatches(std::string_view storedKey, std::string_view proof, std::string_view nonce,
                  std::string_view account, std::string_view netAddress);

}  // namespace kivnet
