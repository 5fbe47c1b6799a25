// The requests a window waits for, known by their numbers.  Every trading request a window sends goes the same
// way: the send is handed to the trading control, which numbers it (the send block's out value); the window
// keeps the number with the request's connection, account index, code and send time (platform clock); the
// announcement of an answer names the number, and only a number kept here is the window's; its answer is read
// by that number, never as "the latest answer of the account and code", so an answer that comes late, twice or
// out of order is never taken for another request's.  A request unanswered for the window's time-out is given
// up at the control (code 15): its answer, when it comes, is announced as a late one, which no window reads.
// A give-up can find the answer already in (the control holds it and is about to announce it, or has): that
// request stays awaited, so its announcement is read by its number as any other; only when a later check finds
// it still unannounced (its announcement went to no window of this view) is it forgotten as given up.
//
// The control is reached through a RequestChannel: the library's road calls it directly, the plug-in's windows
// through their function view.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tradectrl/TradeCtrl.h"

namespace ordwin {

// The way to the trading control.
class RequestChannel {
 public:
  // Hands the send block and its record to the control (code 10): the request's number when it was taken, else 0.
  virtual short SendBlock(tagTradeSendReq& block, const void* record) = 0;
  // Reads as code 11 does: with a null destination the number of records of the set, else the number copied.
  virtual int ReadBlock(tagTradeReadReq& block, void* destination, int most) = 0;
  // The window waits no more for the request numbered number of the connection (code 15): true when the control
  // still had it in flight, false when its answer had come already (or the control knows no such request).
  virtual bool GiveUpRequest(int connectId, short number) = 0;

 protected:
  ~RequestChannel() = default;
};

// What names a request: its connection (as announcements carry it, tradectrl::AnnouncedConnectionOf) and the
// number the control gave it there.  The control numbers each connection's requests on their own, so a number
// alone names no request; an empty key (number 0) names none.
struct RequestKey {
  int connection = 0;
  short number = 0;

  static RequestKey Of(int connectId, short number) { return {tradectrl::AnnouncedConnectionOf(connectId), number}; }
  explicit operator bool() const { return number != 0; }
  auto operator<=>(const RequestKey&) const = default;
};

// The request an announcement (tradectrl::AnswerAnnouncement) names.
RequestKey AnnouncedKey(LPARAM announcement);

// A request kept by its connection and number; an empty one (number 0) names none.
struct AwaitedRequest {
  short number = 0;
  int connectId = 0;
  short accountIndex = 0;
  int requestCode = 0;
  std::int64_t sentSeconds = 0;
  bool answerIn = false;  // overdue, but its answer had come when it was to be given up

  explicit operator bool() const { return number != 0; }
  RequestKey Key() const { return RequestKey::Of(connectId, number); }
};

class AwaitedRequests {
 public:
  // Sends the block and its record through the channel and keeps the request when the control took it, sent
  // now: its number, else 0.
  short Send(RequestChannel& channel, tagTradeSendReq& block, const void* record);
  // Keeps a request sent another way (an empty one is not kept).
  void Keep(const AwaitedRequest& request);
  // The kept request the announcement (the control's tradectrl::AnswerAnnouncement) names, taken out: its answer
  // has come.  An empty one for any other announcement: another window's, one given up or answered already.
  AwaitedRequest Answered(LPARAM announcement);
  // Gives up at the control every request sent more than timeoutSeconds before nowSeconds (platform clock) and
  // forgets it; the requests given up, by connection and number.  One whose answer the control already holds is kept,
  // for its announcement; at the next check after that it is forgotten and given up too.
  std::vector<AwaitedRequest> GiveUpOverdue(RequestChannel& channel, std::int64_t nowSeconds, int timeoutSeconds);

  // Every kept request, taken out: another reads their answers now.
  std::vector<AwaitedRequest> TakeAll();

  // The request the key names is kept.
  bool IsAwaited(const RequestKey& key) const { return key && m_awaited.contains(key); }
  bool IsWaiting(int requestCode, int accountIndex) const;
  bool IsEmpty() const { return m_awaited.empty(); }

 private:
  std::map<RequestKey, AwaitedRequest> m_awaited;
};

// What an answer says to the user: its text, and whether the request was carried out.
struct ShownAnswer {
  bool accepted = false;
  std::string text;
};

// The trading control's read block of answer set setNumber: records of recordSize bytes, the header into head.
tagTradeReadReq MakeReadBlock(int connectId, short accountIndex, int requestCode, int setNumber,
                              tagTradeAnsHead* head, int recordSize);

// Reads answer set setNumber of the request (answered, so taken out of its AwaitedRequests) into at most most
// records of recordSize bytes (a null destination: the count).  The header, when given, is zeroed with its first
// int 96 first.
int ReadAnswerOf(RequestChannel& channel, const AwaitedRequest& request, int setNumber, tagTradeAnsHead* head,
                 int recordSize, void* destination, int most);

// The control holds the answer of the request (its header has an answer code).
bool AnswerHeld(RequestChannel& channel, const AwaitedRequest& request);

// The platform clock in seconds.
std::int64_t NowSeconds();

}  // namespace ordwin
