// A stand-in for the back office's web services: an HTTP server on 127.0.0.1 at a free port that answers
// each SOAP 1.1 operation from its fixture file "<fixture folder>/<Operation>.xml" (websvc/AnswerFixture.h)
// and records every call.  A request whose parameter <Name> holds the value V is answered from
// "<Operation>@<Name>=<V>.xml" instead when that file exists (the first such parameter in the request's order;
// names and values of letters, digits, '_' and '-' only, at most 64 of them), so one operation can answer
// differently per user.
//
// Every POST, whatever its path, is one call.  Its operation is the one the body calls (websvc/SoapCall.h);
// the answer is
//   200 with the operation's answer (websvc/SoapAnswerWriter.h) holding the fixture's outputs, or
//   500 with a SOAP fault: the request is malformed, the operation has no fixture file or its fixture can't
//     be read, or the owner told the stand-in to fail the operation.
// GET requests of "/Qor_BBS/<page>" are answered with the forum's pages: the files of the fixture folder's
// "Qor_BBS" subfolder (kPageFolder) as websvc/PageFixtures.h picks them, 200 with the file and its
// Content-Type, or 404 when the page name is no plain file name or has no fixture; "/news/<path>" with the
// partner's news site, the files below the "news" subfolder (kNewsFolder) by their path; any other GET gets 404.
// Page requests are recorded apart from the calls (PageRequests).
//
// Mail.  Once the owner has loaded a mailbox (LoadMailbox), the mail operations (GetMailboxInfo, ChenkUserPwd,
// GetMailInfoList, DeleteEmailInfo, InsertAllEmailInfo, CreateFile, AppendFile, GetHistoryMailByTime and
// GetHistoryMailInfo) are answered by the mail service (websvc/MailService.h): from the mailbox and the uploaded
// files, with the token checked against the service word the owner sets (SetMailTokenWord, the setting the mail
// module reads) and the date of the mail clock (SetMailClock, the platform clock until set).  Without a mailbox
// they are answered from fixtures like any other operation.  Mail calls are recorded like the others, and
// FailOperation fails them too.
//
// Offline information.  Once the owner has loaded an outline store (LoadOutlines), InsertOutLineByXml and
// GetOutLineInfo keep and select marquees and offline records (websvc/OutlineService.h); without one they are
// answered from fixtures.
//
// Forum posts.  Once the owner switches the post store on (KeepForumPosts), SendMsgToSvr keeps the posts
// (websvc/ForumService.h); until then it is answered from fixtures.
//
// A slow service: once the owner holds an operation's answers (HoldAnswers), each call of it is served as
// always (a mail is stored, a marquee kept) and recorded, and then its answer waits until the owner releases it
// (ReleaseAnswers, or Stop).  So a client that gives up waiting before the release has had its call carried out
// without hearing so.
//
// The fixture is read at each call, so a test may write it at any time before.  A request body is bounded
// (kMaxRequestBytes); a longer one is refused by the server with 413 and not recorded.
//
// Threads.  The owner starts, stops and destroys the stand-in on one thread; the server answers on threads of
// its own.  Address, FailOperation, FailNextCalls, StopFailing, HoldAnswers, ReleaseAnswers, Calls,
// WaitForCalls, the mail and the outline members may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "websvc/ForumService.h"
#include "websvc/MailService.h"
#include "websvc/OutlineService.h"
#include "websvc/SoapCall.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace zylwebsvc {

struct WebPageRequest {
  std::string target;  // the path and query as requested
  int status = 0;      // the HTTP status answered
};

struct WebServiceCall {
  std::string operation;  // empty when the request named none it could be answered for
  std::string path;       // the request's path, without the query
  std::string body;
  int status = 0;         // the HTTP status answered
  std::string answer;     // the body answered
};

class WebServiceStandIn {
 public:
  static constexpr std::size_t kMaxRequestBytes = 16u << 20;
  // The path under which the forum's pages are served, and their folder in the fixture folder.
  static constexpr std::string_view kPagePath = "/Qor_BBS/";
  static constexpr std::string_view kPageFolder = "Qor_BBS";
  // The path of the partner's news site, and its folder in the fixture folder (websvc/PageFixtures.h
  // FindSiteFile: plain-name segments only).
  static constexpr std::string_view kNewsPath = "/news/";
  static constexpr std::string_view kNewsFolder = "news";

  explicit WebServiceStandIn(std::filesystem::path fixtureFolder);
  // Stops the server.
  ~WebServiceStandIn();
  WebServiceStandIn(const WebServiceStandIn&) = delete;
  WebServiceStandIn& operator=(const WebServiceStandIn&) = delete;

  // Listens on 127.0.0.1 at a free port until Stop; false when no port could be had.  Starting a running
  // stand-in changes nothing and answers true.
  bool Start();
  // Waits for the calls being answered, then ends the server; the calls recorded stay.
  void Stop();

  // 0 while not running.
  int Port() const;
  // "http://127.0.0.1:<port>/<path>"; path without its leading '/'.
  std::string Address(std::string_view path) const;

  // From now on the operation is answered with 500 and a fault of this text, until StopFailing.
  void FailOperation(const std::string& operation, std::string faultText);
  // The next `count` calls of the operation are answered so, those after them as if it never failed.
  void FailNextCalls(const std::string& operation, std::string faultText, int count);
  void StopFailing(const std::string& operation);
  // From now on the answers to the operation's calls are held, each after its call was served and recorded.
  void HoldAnswers(const std::string& operation);
  // Sends the answers held for the operation and holds no more of them.
  void ReleaseAnswers(const std::string& operation);

  std::vector<WebServiceCall> Calls() const;
  // Waits until `count` calls have been recorded, or the limit has passed; whether they have.
  bool WaitForCalls(std::size_t count, std::chrono::milliseconds limit) const;
  // The GET requests answered, oldest first.
  std::vector<WebPageRequest> PageRequests() const;

  // Loads the mailbox fixture (websvc/Mailbox.h) the mail operations are answered from, replacing the one loaded
  // before; false with the reason (UTF-8) when it does not load, and then nothing changes.  Set the mail clock
  // first when the fixture holds "{today}".
  bool LoadMailbox(const std::filesystem::path& file, std::string& reason);
  // The word of the mail token; every token is refused until it is set.
  void SetMailTokenWord(std::string word);
  // The time of day whose local date the mail token holds (seconds since 1970 UTC).
  void SetMailClock(std::function<std::time_t()> timeOfDay);
  // The user's mails still in the mailbox, in mailbox order; empty without a mailbox.
  std::vector<MailboxMail> WaitingMails(std::string_view userId) const;
  // The user's history: the fixture's history mails, then the mails deleted from the mailbox, oldest first.
  std::vector<MailboxMail> MailHistory(std::string_view userId) const;
  // Attachment uploads (websvc/MailUploads.h): chunk `chunkIndex` (from 0) of the files the client names `title`
  // ("" for any file) is refused with an error the next `times` times it comes.
  void FailChunk(std::string title, int chunkIndex, int times);
  // The uploaded file of that server name with the bytes assembled so far; nullopt for none.
  std::optional<UploadedFile> Upload(std::string_view serverName) const;
  // Every file created, in order.
  std::vector<UploadedFile> Uploads() const;
  // Every chunk that reached a file, oldest first, with the error it was refused with.
  std::vector<ChunkCall> ChunkCalls() const;

  // Loads the outline store's fixture (websvc/OutlineService.h), replacing the records kept so far; false with
  // the reason (UTF-8) when it does not load, and then nothing changes.
  bool LoadOutlines(const std::filesystem::path& file, std::string& reason);
  // The records kept, in order; empty without a store.
  std::vector<OutlineRecord> OutlineRecords() const;

  // From now on SendMsgToSvr keeps the forum posts (websvc/ForumService.h).
  void KeepForumPosts();
  // The post documents kept, in order.
  std::vector<std::string> ForumPosts() const;

 private:
  struct Answer {
    int status;
    std::string body;
    std::string operation;
  };
  struct Failure {
    std::string faultText;
    std::optional<int> callsLeft;  // nullopt: until StopFailing
  };

  void Serve(const httplib::Request& request, httplib::Response& response);
  void ServePage(const httplib::Request& request, httplib::Response& response);
  // 200 with the file and its Content-Type; the response is left as it is without a readable file.
  static void AnswerWithFile(const std::optional<std::filesystem::path>& file, httplib::Response& response);
  Answer AnswerFor(const httplib::Request& request);
  Answer FixtureAnswer(const SoapCall& call) const;
  // The answer of a service held in memory, or nullopt when none answers the call.
  std::optional<Answer> ServiceAnswer(const SoapCall& call);
  // The text of the call's fixture file, or nullopt when it has none.
  std::optional<std::string> FixtureOf(const SoapCall& call) const;
  // The fault of the call when the owner made its operation fail, counting the call.
  std::optional<std::string> TakeFailure(const std::string& operation);
  // Call with m_mutex held: waits while the operation's answers are held.
  void WaitWhileHeld(std::unique_lock<std::mutex>& lock, const std::string& operation);

  const std::filesystem::path m_fixtureFolder;
  std::unique_ptr<httplib::Server> m_server;
  std::thread m_thread;
  std::atomic<int> m_port = 0;

  mutable std::mutex m_mutex;
  mutable std::condition_variable m_recorded;
  std::map<std::string, Failure, std::less<>> m_failures;  // by operation
  std::set<std::string, std::less<>> m_heldOperations;
  std::condition_variable m_released;
  std::vector<WebServiceCall> m_calls;
  std::vector<WebPageRequest> m_pageRequests;
  MailService m_mail;
  OutlineService m_outlines;
  ForumService m_forum;
};

}  // namespace zylwebsvc
