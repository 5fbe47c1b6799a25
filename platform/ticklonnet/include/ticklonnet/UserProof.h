// How a session proves its user to the messaging server without the password travelling.
//
// The server keeps, per account, a salt and the password's stored form: PBKDF2-HMAC-SHA256 of the password
// with that salt and an iteration count.  When a session says hello the server sends a fresh nonce with the
// salt and the count; the session derives the stored form from the password it was given and answers
// HMAC-SHA256 keyed by the stored form over the nonce, the account and the net address it connects under.
// The server computes the same and compares the two in constant time.  A nonce is used once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kivnet {

constexpr std::size_t kNonceSize = 32;
constexpr std::size_t kSaltSize = 16;
constexpr std::uint32_t kProofIterations = 10000;
// The most iterations a session derives for a server (a server asking more is refused).
constexpr std::uint32_t kMaxProofIterations = 1000000;

// Random bytes from the system's generator (nonces and salts).
std::string RandomBytes(std::size_t count);

// The password's stored form.
std::string StoredPasswordForm(std::string_view password, std::string_view salt, std::uint32_t iterations);

// The answer to a challenge.
std::string ProofOfUser(std::string_view storedForm, std::string_view nonce, std::string_view account,
                        std::string_view netAddress);

// Whether two answers are equal, in time that depends only on their lengths.
bool SameProof(std::string_view a, std::string_view b);

}  // namespace kivnet
