// "ZylTradCtrl", the host's trading control (codes and blocks: tradectrl/TradeCtrl.h): trading connections to
// trading servers over TCP, speaking the trading frames (tradesvc/TradeFrame.h).
//
// A connection (code 8 with a connection record: its address +394 and port +494; code 14: the default server,
// the "WTServer" service of the login answer or SetDefaultServer) connects on a thread of its own: state 2
// connecting, then 3 connected or 1 failed; a login request (1002) makes it 4, its successful answer 5; a closed
// socket makes it 6 and tells the registered windows (0x5212, kind 6).  Codes 8 and 14 answer at once with the
// new id; the state and the login's announcement tell the rest.
//
// Requests (code 10) are numbered (the send block's nOut) and go out as request frames carrying the number,
// from a queue that the connection's writer thread sends: a server that stops reading holds that thread only.
// The server's answer frame carries the number back; the answer is announced once, by posting 0x5013 (lParam
// tradectrl::AnswerAnnouncement) to the reply window of its own request, and held by number (the latest
// tradectrl::kMostHeldAnswers) and as the latest of its account index and request code.  Code 11 reads the sets
// of the answer the read block's number names (or the latest, without one), code 42 the shareholder records the
// last successful 1020 answer gave.  Code 15 gives up a request: its answer, when it comes, is logged as late and
// announced with the late bit, and it does not become the latest answer.  An answer that names no request in
// flight, or one of another account or code, is dropped and logged.
//
// When the connection closes under its requests, the orders and transfers still unanswered are named in one
// message box and in the log (code, account and request number) before the registered windows hear of the
// close, so that the user checks them before sending again.
//
// A new connection (code 8 or 14) logs in by itself as soon as it is connected, with the account the settings
// file (-14) names in its [Login] section (Kind S, A or B, default B; Account; Password in its settings-file
// form, -16): the 1002 goes out like any request, without a reply window, and its answer is held and read as
// any other.  Without an account, or with a password that does not open, the login counts as cancelled and
// the connection stays connected (3) for the caller's own 1002.  Code 22 forgets the branch list (1001) the
// connection holds, so that a reader waits for the answer of the branch query that follows.
//
// A log-off (OnCloseUserDocument) closes every connection still open: it is the user's, left behind by his
// session's modules, logged in to his account and holding his answers.  A login (OnZylQorServerSet) closes any
// opened since.
//
// Notices of the server go to the windows registered with code 5: kind 1 and 3 as 0x5212, another program's
// request as 0x5210; an answer with a second set is also told as 0x5211.
//
// Passwords (the connection record's and the code-17 text) stay in memory, are wiped when freed and go into no
// log line.  Code -16 turns a password into its settings-file form: AES-256-GCM under a random key of the user's
// in a 0600 file beside the settings file (-14), as "G1" and hex; a password that can't be sealed (no key, or a
// form longer than the caller's field) answers -1 with the buffer emptied and the reason in the log, so no caller
// stores the clear text; a form that does not open answers -1 the same way.  Codes -10 and -12 and the workbench
// menus are answered as the host's recording stand-in answers them (vandcore/RecordingResource.h), so scripted
// answers and the record of calls stay as they were.
//
// Bad frames from a server (short, over the bound, of an unknown kind, an answer to no request) are dropped and
// noted in the log; a stream that can't be read on is closed (state 6).
//
// Threads: ResourceData and the lifecycle run on the host's user-interface thread, where the object is made, and
// never wait on a socket.  Each connection's reader and writer threads touch no window: the reader hands answers
// and notices to the control's own hidden window by PostMessage, and that window's procedure, on the
// user-interface thread, posts to the reply and registered windows.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tradectrl/TradeCtrl.h"
#include "zylfc/ZylResource.h"

namespace tradesvc {
struct AnswerFrame;
struct RequestFrame;
}  // namespace tradesvc

namespace zylhost {

class HostLog;

// The settings file (-14) and the key of the password form, under the client home.
inline constexpr char kTradeSettingsFile[] = "\\zylconfig\\ZylTradCtrl.ini";
inline constexpr char kTradeKeyFile[] = "\\zylconfig\\ZylTradCtrl.key";
// The login answer's service of the default trading server.
inline constexpr char kTradeServiceType[] = "WTServer";

class CZylTradCtrlResource : public CZylResource {
  DECLARE_DYNAMIC(CZylTradCtrlResource)

 public:
  // log (may be null) hears each call by code and what went wrong on the connections.
  explicit CZylTradCtrlResource(HostLog* log = nullptr);
  ~CZylTradCtrlResource() override;

  void SetDefaultServer(std::string address, int port);
  // Requests sent whose answer has not come or not yet been handed on to its window (any thread).
  std::size_t RequestsInFlight() const;

  void OnZylQorServerSet(CQorNode* loginAnswer, int reserved) override;
  // The user's document closes: every connection is closed, each logged in to his account and holding his
  // answers; none waits for the next login.
  int OnCloseUserDocument() override;
  int OnReleaseResource() override;
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;
  int DoResourceAppStudioMenu(int reserved, int code) override;
  int GetResourceAppStudioMenu(int reserved, LPCSTR caption, CMenu* menu) override;

 private:
  struct Connection;
  struct Reply {
    HWND window;
    UINT message;
  };
  struct Registration {
    HWND window;
    UINT answerOneMessage;
    UINT noticeMessage;
    UINT foreignMessage;
  };

  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnArrived(int connectId, int number);
  void OnNotice(int connectId, int kind, int value);
  // The connection closed: the orders and transfers still in flight are named to the user and in the log, and
  // forgotten.
  void TellUnanswered(int connectId);

  int Open(const tagTradeConnect& record);
  void Close(int connectId);
  void CloseAll();
  std::shared_ptr<Connection> Find(int connectId) const;
  void Read(const std::shared_ptr<Connection>& connection, std::string address, int port);  // the reader thread
  void Take(Connection& connection, tradesvc::AnswerFrame&& answer);

  LONG Send(tagTradeSendReq* block, const void* record);
  // Any thread: numbers the request and queues it for the connection's writer thread; its answer is to be
  // announced to reply.  The request's number, 0 when it was not taken.
  int Transmit(Connection& connection, tradesvc::RequestFrame request, Reply reply);
  // The writer thread: sends the queued frames in order; once the connection is closing, what was queued before
  // the close, then it shuts the socket (so the reader ends).
  void Write(Connection& connection);
  LONG GiveUp(int connectId, int number);
  // Gives the connection the settings' login record, or none when the login is cancelled.
  void PrepareLogin(Connection& connection) const;
  LONG ForgetBranches(int connectId);
  LONG ReadAnswer(const tagTradeReadReq* block, char* buffer, int most) const;
  LONG Holders(int connectId, LPARAM recordSize, char* buffer, int most) const;
  LONG ConnectionIds(int* ids, int most) const;
  LONG LoggedIn(int connectId) const;
  // lParam 0 copies the record into buffer, 1 writes the buffer back as the record.
  LONG ConnectionRecord(int connectId, LPARAM writeBack, char* buffer, int length);
  LONG ConnectionText(int connectId, LPARAM store, char* buffer, int length);
  LONG Logout(int connectId);
  LONG ReadyForLogin(int connectId);
  LONG State(int connectId) const;
  LONG Register(const tagTradeNotifyReg* registration);
  LONG Unregister(HWND window);
  LONG SettingsPath(char* buffer, int length) const;
  LONG PasswordForm(WPARAM back, char* buffer, int length) const;
  LONG OpenDefault();

  void Note(std::string_view text) const;

  HostLog* m_log;
  HWND m_window;
  std::unique_ptr<CZylResource> m_workbench;  // the recording stand-in's answers for the workbench
  std::vector<Registration> m_registrations;
  std::string m_defaultAddress;
  int m_defaultPort = 0;

  mutable std::mutex m_mutex;  // the connections and what each holds
  std::map<int, std::shared_ptr<Connection>> m_connections;
  // Closed connections whose threads may still run (a writer sending what was queued before the close), joined
  // by CloseAll.  On the user-interface thread.
  std::vector<std::shared_ptr<Connection>> m_closed;
  int m_lastId = 0;  // the id handed out last
};

// The id of a new connection, handed out after previous: the first after it of 1 to
// tradectrl::kAnnouncedConnectionMask, round to 1 after the last, that is not open; none while every one is.
// Announcements carry the low 14 bits of a connection's id, so no id may be larger, and one is handed out again
// only after every other has been since.
std::optional<int> NextConnectionId(int previous, const std::function<bool(int)>& isOpen);

}  // namespace zylhost
