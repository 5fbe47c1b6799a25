// A connection's login frame as a client sends it: decoded, and when it is one, encoded back to the same bytes
// and its proof checked against the one a password's digest gives, as the server checks it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "qorframes/QorFrames.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(qorserver_login)(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<qorframes::LoginFrame> login = qorframes::DecodeLogin(bytes);
  if (!login) return 0;
  zyltest::FuzzRequire(qorframes::EncodeLogin(*login) == bytes, "a login frame survives its encoding");
  zyltest::FuzzRequire(bytes.size() <= qorframes::kMaxLoginFrameBytes, "the server reads every login whole");
  zyltest::FuzzRequire(!login->userID.empty() && login->userID.size() <= qorframes::kMaxUserIDBytes,
                       "a login names a user id of the server's length");
  const std::string nonce(qorframes::kNonceBytes, 'n');
  const std::string expected = qorframes::LoginProof(nonce, login->userID, "e10adc3949ba59abbe56e057f20f883e");
  zyltest::FuzzRequire(expected.size() == qorframes::kProofBytes, "a proof has its length");
  zyltest::FuzzRequire(qorframes::SameProof(login->proof, expected) == (login->proof == expected),
                       "proofs compare as their bytes");
  return 0;
}
