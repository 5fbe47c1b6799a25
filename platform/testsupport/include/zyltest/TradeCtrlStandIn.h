// The trading control "ZylTradCtrl" as a trading plug-in meets it in tests that script its answers.  It keeps
// every call, answers the settings codes (the path of its settings file, -14; the rewrites it is told of,
// -15; the password's stored form, -16, a reversible transform of its own; the titles, -11, and windows, 6,
// it is given), records the send blocks with their request records (10; each send numbered 1, 2, ... in the
// block's out value, as the control numbers its requests) and the reads (11), answers reads from scripted
// answer sets (whatever request number a read names), the shareholder records (42) from per-connection lists, and the number of
// client modules (23).  Other codes answer 0.
//
// Register it as kResourceName under kResourceId (zylhost::ZylHost::AddHostResource), or attach it to a
// registration of CZylResource's class (zylfc::AttachResourceObject).
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "tradectrl/TradeCtrl.h"
#include "tradectrl/TradeRecords.h"
#include "win/textfield.h"
#include "zylfc/ZylResource.h"

namespace zyltest {

// A send the control took: the block and the request record's bytes (nDataSize of them).
struct SentRequest {
  tagTradeSendReq block;
  std::string record;
};

// An answer set the control holds for (connection, request code, set).
struct ScriptedAnswerSet {
  std::string code = tradectrl::kAnswerSucceeded;
  std::string message;
  int recordSize = 0;
  std::string records;     // recordSize bytes each
  int countAnswered = -1;  // what a count read answers; -1: the number of records
};

class CTradeCtrlStandIn : public CZylResource {
 public:
  static constexpr int kResourceId = 90100;
  static constexpr char kResourceName[] = "ZylTradCtrl";
  // What the stored form of a password starts with; the rest is its bytes, each changed and in hex.
  static constexpr std::string_view kStoredPrefix = "enc:";

  struct Call {
    int code;
    WPARAM wParam;
    LPARAM lParam;
  };

  CTradeCtrlStandIn() = default;
  // settingsPath: the Windows path code -14 answers ("" names no file).
  explicit CTradeCtrlStandIn(std::string settingsPath) : m_settingsPath(std::move(settingsPath)) {}

  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** /*out*/) override {
    calls.push_back({code, wParam, lParam});
    switch (code) {
      case tradectrl::kSettingsPath:
        zylfc::PutReplyText(buffer, length, m_settingsPath);
        return 1;
      case tradectrl::kSettingsRewritten:
        ++rewrites;
        return 1;
      case tradectrl::kPasswordForm:
        return ConvertPassword(wParam == 0, buffer, length);
      case tradectrl::kPluginTitle:
        titles.emplace_back(static_cast<int>(wParam), buffer ? buffer : "");
        return 1;
      case tradectrl::kUnregisterNotify:
        unregistered.push_back(wParam);
        return 1;
      case tradectrl::kSend:
        return Send(*reinterpret_cast<tagTradeSendReq*>(wParam), lParam);
      case tradectrl::kRead:
        reads.push_back(*reinterpret_cast<tagTradeReadReq*>(wParam));
        return Read(reads.back(), buffer, length);
      case tradectrl::kHolders:
        return Holders(static_cast<int>(wParam), buffer, length);
      case tradectrl::kClientModules:
        return clientModules;
      case tradectrl::kGiveUp:
        return WasSent(static_cast<short>(lParam)) ? 1 : 0;  // no answer arrives unless a case announces it
      default:
        return 0;
    }
  }

  static std::string StoredForm(std::string_view clear) {
    std::string stored(kStoredPrefix);
    for (const char c : clear) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c) ^ kMask);
      stored += hex;
    }
    return stored;
  }

  // The codes called, in order.
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const Call& call : calls) codes.push_back(call.code);
    return codes;
  }
  // (code, connection id) of the calls of the given codes, in order.
  std::vector<std::pair<int, int>> CallsOf(std::initializer_list<int> wanted) const {
    std::vector<std::pair<int, int>> found;
    for (const Call& call : calls)
      if (std::find(wanted.begin(), wanted.end(), call.code) != wanted.end())
        found.emplace_back(call.code, static_cast<int>(call.wParam));
    return found;
  }

  void SetAnswer(int connectId, int requestCode, int set, ScriptedAnswerSet answer) {
    answers[{connectId, requestCode, set}] = std::move(answer);
  }
  bool WasSent(short number) const {
    return number > 0 && std::any_of(sent.begin(), sent.end(), [&](const auto& taken) { return taken.block.nOut == number; });
  }
  // The announcement of the answer to the latest request of the account index and code sent (0 when none was).
  LPARAM Announcement(int accountIndex, int requestCode) const {
    for (auto taken = sent.rbegin(); taken != sent.rend(); ++taken)
      if (taken->block.nRequestCode == requestCode && static_cast<short>(taken->block.nAccountIndex) == accountIndex)
        return tradectrl::AnswerAnnouncement(accountIndex, requestCode, taken->block.nOut, false,
                                             taken->block.nConnectID);
    return 0;
  }

  // Answer set 2 of the login: the numbers of the functions the server offers.
  void SetFunctions(int connectId, const std::vector<int>& numbers) {
    ScriptedAnswerSet set;
    set.recordSize = sizeof(int);
    set.records.assign(reinterpret_cast<const char*>(numbers.data()), numbers.size() * sizeof(int));
    SetAnswer(connectId, tradectrl::kLogin, 2, set);
  }

  std::vector<Call> calls;
  // Settings.
  int rewrites = 0;
  std::vector<std::pair<int, std::string>> titles;  // view id and title of each -11
  std::vector<WPARAM> unregistered;
  // The request road.
  std::vector<SentRequest> sent;
  std::vector<tagTradeReadReq> reads;
  short lastNumber = 0;  // the number of the latest send
  int sendResult = 1;
  int clientModules = 1;
  std::map<int, std::vector<tagAns_Fun1020_Ext>> holders;  // per connection id
  std::map<int, int> holderCountAnswered;                  // a count that differs from the records held
  std::map<std::tuple<int, int, int>, ScriptedAnswerSet> answers;

 private:
  static constexpr unsigned char kMask = 0x5A;

  // -1, with the buffer untouched, for a text that is no stored form or a result that doesn't fit.
  static LONG ConvertPassword(bool toStored, char* buffer, int length) {
    if (!buffer || length < 1) return -1;
    const std::string text = win::FieldText(buffer, static_cast<std::size_t>(length));
    std::string converted;
    if (toStored) {
      converted = StoredForm(text);
    } else {
      if (!text.starts_with(kStoredPrefix) || (text.size() - kStoredPrefix.size()) % 2 != 0) return -1;
      for (std::size_t i = kStoredPrefix.size(); i < text.size(); i += 2) {
        unsigned value = 0;
        if (std::sscanf(text.c_str() + i, "%2x", &value) != 1) return -1;
        converted += static_cast<char>(value ^ kMask);
      }
    }
    if (converted.size() >= static_cast<std::size_t>(length)) return -1;
    win::CopyToField(buffer, static_cast<std::size_t>(length), converted);
    return static_cast<LONG>(converted.size());
  }

  LONG Send(tagTradeSendReq& block, LPARAM request) {
    block.nOut = ++lastNumber;
    SentRequest taken{block, {}};
    if (request && block.nDataSize > 0)
      taken.record.assign(reinterpret_cast<const char*>(request), static_cast<std::size_t>(block.nDataSize));
    sent.push_back(taken);
    return sendResult;
  }

  LONG Read(const tagTradeReadReq& block, char* destination, int most) {
    const auto found = answers.find({block.nConnectID, block.nRequestCode, block.nSet});
    if (found == answers.end()) return 0;
    const ScriptedAnswerSet& set = found->second;
    if (block.pHead) {
      std::strncpy(block.pHead->szCode, set.code.c_str(), sizeof block.pHead->szCode);
      std::strncpy(block.pHead->szMessage, set.message.c_str(), sizeof block.pHead->szMessage);
    }
    const int held = set.recordSize > 0 ? static_cast<int>(set.records.size()) / set.recordSize : 0;
    if (!destination) return set.countAnswered >= 0 ? set.countAnswered : held;
    const int copied = std::min(held, most);
    std::memcpy(destination, set.records.data(), static_cast<std::size_t>(copied * set.recordSize));
    return copied;
  }

  LONG Holders(int connectId, char* buffer, int most) {
    const std::vector<tagAns_Fun1020_Ext>& records = holders[connectId];
    if (!buffer) {
      const auto counted = holderCountAnswered.find(connectId);
      return counted != holderCountAnswered.end() ? counted->second : static_cast<LONG>(records.size());
    }
    const int copied = std::min(static_cast<int>(records.size()), most);
    std::memcpy(buffer, records.data(), static_cast<std::size_t>(copied) * sizeof(tagAns_Fun1020_Ext));
    return copied;
  }

  std::string m_settingsPath;
};

}  // namespace zyltest
