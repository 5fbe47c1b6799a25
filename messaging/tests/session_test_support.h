// A session whose panel slots record what they hear, and rows for its tables.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "session/KivNetSession.h"
#include "ticklonnet/HeadCmdPacket.h"
#include "win/textfield.h"

// Builds contact rows and gives network tests two receiving ends: a session that records the calls
// made to its panel slots, and a bare peer that keeps the last head command. Both decode a
// packet's header first and publish a counter last, so a test on another thread can wait for the
// counter and then read what arrived. The session also answers user queries from a fixed row, and
// a helper takes ownership of what a file-event message carries.
inline FRIEND_INFO ContactRow(const char* userId, int group = 0, const char* netAddress = "") {
  FRIEND_INFO row;
  win::CopyToField(row.szUserID, userId);
  row.nGroup = group;
  row.strNetAddress = netAddress;
  row.strNickname = CString("昵称") + userId;
  return row;
}

class TestSession : public CKivNetSession {
 public:
  // A destructor's body runs before its members are destroyed, so the mutex and the lists still
  // exist during this call.
  ~TestSession() override { SetNetFrameQQToNull(); }

  struct HeadCmd {
    int command;
    std::string from;
    std::thread::id thread;
  };

  int OnReceiveFile(CString, CString, CString) override { return 0; }
  void OnHeadCmd(int, LPCSTR netAddress, BYTE* packet, UINT length) override {
    kivnet::HeadCmdHeader header;
    if (kivnet::DecodeHeadCmd(packet, length, header) != kivnet::HeadCmdError::None) return;
    std::lock_guard lock(m_mutex);
    m_headCmds.push_back({static_cast<int>(header.nCommand), netAddress, std::this_thread::get_id()});
    // Raised after the push and under the lock, so whoever sees the new count finds the entry
    // through HeadCmds. A packet that fails to decode is not counted here.
    ++m_nHeadCmds;
  }
  void OnUserOnline(LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, int) override {}
  void OnFriendRequest(LPCSTR, LPCSTR, LPCSTR) override {}
  void OnMessage(QQMsg*, int) override {}
  void AddUserToTree(LPCSTR userId, LPCSTR netAddress, LPCSTR groupName, LPCSTR, LPCSTR, int, int) override {
    m_strTreeGroup = groupName;
    const FRIEND_INFO row = ContactRow(userId, 0, netAddress);
    AppendContacts({&row, 1});
  }
  void OpenContact(int row) override { m_openedRows.push_back(row); }
  int QueryUser(LPCSTR key, int, int) override {
    m_queried.push_back(key);
    // The key is recorded before this exit, so a query answered with 0 rows still shows in
    // m_queried.
    if (!m_queryAnswers) return 0;
    m_foundUser.Replace({ContactRow(key, 0, "10.0.0.9:1")});
    return 1;
  }

  std::vector<HeadCmd> HeadCmds() {
    std::lock_guard lock(m_mutex);
    return m_headCmds;
  }

  std::atomic<int> m_nHeadCmds{0};
  bool m_queryAnswers = true;
  std::vector<std::string> m_queried;
  std::vector<int> m_openedRows;
  CString m_strTreeGroup;

 private:
  std::mutex m_mutex;
  std::vector<HeadCmd> m_headCmds;
};

// A bare peer on the network: the head commands it hears.
// The record a file-event message (CKivNetwork::kMsgFileEvent) carries, owned; null for a peer-gone event,
// which carries the peer's address instead, freed here.
inline std::unique_ptr<FILE_EVENT> OwnFileEvent(WPARAM wParam, LPARAM kind) {
  // The kind decides how wParam is freed: a char array here, a FILE_EVENT otherwise. Call it once
  // for a message, as a second call would free the same memory again.
  if (kind == kFileEventPeerGone) {
    delete[] reinterpret_cast<char*>(wParam);
    return nullptr;
  }
  return std::unique_ptr<FILE_EVENT>(reinterpret_cast<FILE_EVENT*>(wParam));
}

class PeerEndpoint : public CKivNet_Send {
 public:
  explicit PeerEndpoint(const char* netAddress) {
    m_info.strNetAddress = netAddress;
    SetMyInfo(&m_info);
  }
  ~PeerEndpoint() override { SetNetFrameQQToNull(); }
  int OnReceiveFile(CString, CString, CString) override { return 0; }
  void OnHeadCmd(int, LPCSTR, BYTE* packet, UINT length) override {
    kivnet::HeadCmdHeader header;
    if (kivnet::DecodeHeadCmd(packet, length, header) == kivnet::HeadCmdError::None)
      m_lastCommand = static_cast<int>(header.nCommand);
    // Counts undecodable packets too, and comes after m_lastCommand is stored, so a reader who
    // sees the count also sees the command.
    ++m_nHeard;
  }

  std::atomic<int> m_nHeard{0};
  std::atomic<int> m_lastCommand{0};

 private:
  DIRode m_info;
};
