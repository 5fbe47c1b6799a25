// The settings-file form of a trading password: AES-256-GCM under a random key of the user's, kept in a file
// only its owner may read (0600), written as "G1" followed by the hex of the nonce, the cipher text and the tag.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tradesvc/TradeFrame.h"

namespace zylhost {

inline constexpr char kPasswordFormPrefix[] = "G1";

// The stored form of password under the key in keyFile (made when missing); none when the key can't be had.
std::optional<std::string> SealPassword(std::string_view password, const std::filesystem::path& keyFile);
// The password of a stored form; none when the form is not one, the key is missing or the form was changed.
// The empty form is the empty password.
std::optional<tradesvc::WipedBytes> OpenPassword(std::string_view form, const std::filesystem::path& keyFile);

}  // namespace zylhost
