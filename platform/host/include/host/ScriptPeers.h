// The peers a session script plays (host/SessionScript.h, peer lines): each is a messaging session of its own
// at its net address, on this process's network (the in-process CKivNetwork, or the messaging server that
// kivnet::UseMessagingServer names), that writes every head command it hears into the host log, so the log
// shows what the session under test tells its contacts (presence, greetings, answers, probes).  The runner
// plays them in a process of their own (zylqor --peers-of); tests of the player, in theirs.
//
// Peers send the session head commands from their own sessions, ask it for files the user offered, and send it
// files and message packages made of the script's fixture files (a folder of plain names).  What a peer sends is
// a Windows path, so the fixtures are copied first into the peer's own folder under the root of the drives,
// "C:\ScriptPeers\<user id>\" (the user id a plain name).  A message package is a bundle (CZylFileCombinate) of
// the page (UTF-8 in the fixture, GBK in the package) under the name "QQSendtemp.htm" and the pictures under
// their file names, which the page refers to with every blank written "%20"; it is written to
// "QQSendall.qtemp" in that folder.
//
// Made, used and destroyed on one thread; the peers' slots run on the network's delivery threads and touch only
// the host log, which any thread may add to, and the peer's list of files asked for, under its lock.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/SessionScript.h"

namespace zylhost {

class HostLog;

class ScriptPeers {
 public:
  // fileFolder holds the fixture files peers send.
  ScriptPeers(HostLog* log, std::filesystem::path fileFolder);
  ~ScriptPeers();
  ScriptPeers(const ScriptPeers&) = delete;
  ScriptPeers& operator=(const ScriptPeers&) = delete;

  // Plays the peer line towards the session at `to`: empty, or the reason (UTF-8) it could not.
  //  - connect: the peer's session connects under its net address (again when it was connected before);
  //  - a head command (online, chat, friend, typing, screen, offline) comes from the peer's session, connected
  //    first when it is not;
  //  - file, package: the connected peer sends its file (sendFile) or a message package of its files
  //    (sendImageList);
  //  - fetch: the connected peer asks for the file the user dropped (its path in the user's folder, where `drop`
  //    puts it) and takes the transfer when it comes, meant for its own folder (the peer hears no file events,
  //    so it keeps no copy: what the script shows is the sender's side);
  //  - push-package: the in-process network hands the session a package of the peer's files, of the line's
  //    kind, from the peer's address (PushFileEvent); a messaging server takes no such package from a client.
  // When the line AwaitsDelivery, Play returns once the session at `to` took what the peer sent, handling this
  // thread's messages meanwhile (a slot of a session of this process may wait for them).
  std::string Play(const PeerEvent& peer, const std::string& to);
  // Whether playing the line waits for the session to take what the peer sent: a head command or a file
  // request does (a file the session is sent may be held, so it doesn't).
  static bool AwaitsDelivery(const PeerEvent& peer);
  // The fixture file copied to the user's own disk (a folder of the script's), for the user to drop or open: its
  // Windows path, or nullopt with the reason.
  std::optional<std::string> CopyForUser(const std::string& file, std::string& reason) const;
  // The bytes of a fixture file, or nullopt with the reason.
  std::optional<std::string> FileBytes(const std::string& file, std::string& reason) const;

 private:
  class Endpoint;
  // A folder of the script's under the root (made), or nullopt with the reason.
  static std::optional<std::string> MadeFolder(const std::string& folder, std::string& reason);
  // The peer's folder under the root (made), or nullopt with the reason.
  std::optional<std::string> PeerFolder(const PeerEvent& peer, std::string& reason) const;
  // The fixture file copied into the folder: its Windows path, or nullopt with the reason.
  std::optional<std::string> CopyInto(const std::string& folder, const std::string& file, std::string& reason) const;
  // The package of the peer's files written into its folder: its Windows path, or nullopt with the reason.
  std::optional<std::string> WritePackage(const PeerEvent& peer, std::string& reason) const;
  std::string Connect(const PeerEvent& peer);
  std::string SendHeadCmd(const PeerEvent& peer, const std::string& to);
  std::string SendFile(const PeerEvent& peer, const std::string& to);
  std::string SendPackage(const PeerEvent& peer, const std::string& to);
  std::string AskFile(const PeerEvent& peer, const std::string& to);
  std::string PushPackage(const PeerEvent& peer, const std::string& to);
  Endpoint* ConnectedEndpoint(const PeerEvent& peer, std::string& reason) const;

  HostLog* m_log;
  const std::filesystem::path m_fileFolder;
  std::map<std::string, std::unique_ptr<Endpoint>> m_endpoints;  // by net address
};

}  // namespace zylhost
