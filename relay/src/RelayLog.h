// The relay's log: lines on stderr, in UTF-8, each written whole.  Nothing of a packet's content goes here:
// no tokens, passwords, user texts or answers; only commands, lengths, operations, hosts and failure codes.
#pragma once

#include <string_view>

namespace relaylog {

// Detail lines (one per packet and answer) are written only when verbose.
void SetVerbose(bool verbose);
void Info(std::string_view utf8Line);
void Detail(std::string_view utf8Line);

}  // namespace relaylog
