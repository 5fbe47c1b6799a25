// The peers a session script connects to the messaging network (CKivNetwork): each is a session of its own at
// its net address that writes every head command it hears into the host log, so the log shows what the
// session under test tells its contacts (presence, greetings, answers, probes).
//
// Peers ask the session for files the user offered, and send it files and message packages made of the script's fixture files (a folder of plain
// names).  What a peer sends is a Windows path, so the fixtures are copied first into the peer's own folder
// under the root of the drives, "C:\ScriptPeers\<user id>\" (the user id a plain name).  A message package
// is a bundle (CZylFileCombinate) of the page (UTF-8 in the fixture, GBK in the package) under the name
// "QQSendtemp.htm" and the pictures under their file names, which the page refers to with every blank written
// "%20"; it is written to "QQSendall.qtemp" in that folder.
//
// Made, used and destroyed on the session's thread; the peers' slots run on the network's delivery threads and
// touch only the host log, which any thread may add to, and the peer's list of files asked for, under its lock.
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

  // Connects the peer under its net address (again when it was connected before); empty, or the reason it
  // could not.
  std::string Connect(const PeerEvent& peer);
  // Each answers empty, or the reason it could not.  The connected peer sends the session at `to` its file
  // (sendFile), or a message package of its files (sendImageList).
  std::string SendFile(const PeerEvent& peer, const std::string& to);
  std::string SendPackage(const PeerEvent& peer, const std::string& to);
  // The connected peer asks the session at `to` for the file the user dropped (its path in the user's folder,
  // where `drop` puts it) and takes the transfer when it comes, meant for its own folder (the peer hears no file
  // events, so it keeps no copy: what the script shows is the sender's side).
  std::string AskFile(const PeerEvent& peer, const std::string& to);
  // The network hands the session at `to` a package of the peer's files, of the event's kind, from the peer's
  // address (PushFileEvent); the peer need not be connected.
  std::string PushPackage(const PeerEvent& peer, const std::string& to);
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
  Endpoint* ConnectedEndpoint(const PeerEvent& peer, std::string& reason) const;

  HostLog* m_log;
  const std::filesystem::path m_fileFolder;
  std::map<std::string, std::unique_ptr<Endpoint>> m_endpoints;  // by net address
};

}  // namespace zylhost
