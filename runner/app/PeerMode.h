// zylqor's peer mode, the second process of a runner's session (SessionPeers.h): it plays the script's peers,
// each a messaging session of its own on the session's messaging server under its fixture account, and plays
// the peer lines the runner hands it on stdin, answering each on stdout.  It runs no module and shows no window;
// it ends when its input does.
#pragma once

#include "SessionPeers.h"

namespace zylqor {

// root: the root of its drives, where its peers keep the files they send.  Answers the exit status.
int RunPeerMode(const PeerProcessSetting& setting, const std::filesystem::path& root);

}  // namespace zylqor
