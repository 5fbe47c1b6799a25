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
//
// The server proves itself in turn: the account line also keeps the server key, HMAC-SHA256 keyed by the salted
// password over "Server Key", and the Welcome that takes the session carries the server's signature, HMAC-SHA256
// keyed by the server key over the session's nonce (fresh and random in each hello, so no Welcome of an earlier
// session serves again), the challenge's nonce, the account, the net address, the salt, the count and the user id
// it welcomes.  The session derives the server key from its password and checks it, so a program that answers at
// the server's address without the account's line passes for the server with no session.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kivnet {

constexpr std::size_t kNonceSize = 32;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kStoredKeySize = 32;
constexpr std::size_t kServerKeySize = 32;
// The longest salt a session takes from a challenge.
constexpr std::size_t kMaxSaltSize = 64;
constexpr std::uint32_t kProofIterations = 10000;
// The most iterations a session derives for a server (a server asking more is refused).
constexpr std::uint32_t kMaxProofIterations = 1000000;

// Random bytes from the system's generator (nonces and salts).
std::string RandomBytes(std::size_t count);

// What a session derives from its password for a challenge's salt and count.
std::string SaltedPassword(std::string_view password, std::string_view salt, std::uint32_t iterations);

// What the server keeps of a salted password.
std::string StoredKeyOf(std::string_view saltedPassword);

// What the server keeps to prove itself with.
std::string ServerKeyOf(std::string_view saltedPassword);

// What the server's Welcome says and signs: the challenge it answers and the user id it welcomes.
struct WelcomeTerms {
  std::string_view sessionNonce;  // the hello's
  std::string_view nonce;
  std::string_view account;
  std::string_view netAddress;
  std::string_view salt;
  std::uint32_t iterations = 0;
  std::string_view userID;
};
std::string ServerSignature(std::string_view serverKey, const WelcomeTerms& terms);
// Whether the signature is the server's, in time that depends only on the lengths.
bool ServerSignatureMatches(std::string_view serverKey, const WelcomeTerms& terms, std::string_view signature);

// The session's answer to a challenge.
std::string ProofOfUser(std::string_view saltedPassword, std::string_view nonce, std::string_view account,
                        std::string_view netAddress);

// Whether the answer proves the user whose stored key the server keeps, in time that depends only on the
// lengths.
bool ProofMatches(std::string_view storedKey, std::string_view proof, std::string_view nonce,
                  std::string_view account, std::string_view netAddress);

}  // namespace kivnet
