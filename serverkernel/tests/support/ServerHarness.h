// The server program as far as the kernel sees it: it opens connections (processors registered with the
// kernel), hands each request to a handler, and lets the network frame pull the answers.
#pragma once

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "keelbrin/DealBase.h"
#include "keelbrin/QorProcessor.h"
#include "keelbrin/XmlDocument.h"

namespace keelbrin::testing {

// One request as the client sent it.
struct ClientRequest {
  std::string xml;               // GBK
  std::string block;             // the binary block, sent after the XML text and its NUL
  std::size_t blockOffset = 0;   // where the block starts; 0: right after the NUL
  std::string userID = "U1";
  std::string objectName = "User";
  std::string operationName = "Qry";
  int id = 7;
  int codePage = 936;
  std::string answerName = "ans";
  tagOnlineUser* onlineUser = nullptr;  // the user's record as the server program hands it over
};

// What the frame got from one OnSendData call.
struct FrameBlock {
  int result = 0;  // OnSendData's result: a length, 0 for nothing, -1 for a finished processor
  std::string name;
  unsigned int id = 0;
  int flags = 0;
  std::string bytes;
};

class ServerHarness {
 public:
  ServerHarness() = default;
  ServerHarness(const ServerHarness&) = delete;
  ServerHarness& operator=(const ServerHarness&) = delete;
  ~ServerHarness();

  // A new connection: a processor made by its run-time class and registered with the kernel.
  CQorProcessor* Connect();
  // The connection ends: the processor leaves the registry, is destroyed and deleted.
  void Disconnect(CQorProcessor* processor);

  // Hands the request to the handler as the server program does (InitDeal, Deal); returns Deal's result.
  // The request record stays alive as long as the harness.
  int Submit(CDealBase& handler, CQorProcessor* processor, const ClientRequest& request);
  // The same request through CDealBase::Check.
  int Check(CDealBase& handler, CQorProcessor* processor, const ClientRequest& request);
  CSvrRequest& LastRequest() { return m_requests.back().record; }

  // One OnSendData call; a processor that finished is deleted as the frame does.
  FrameBlock Pull(CQorProcessor* processor);
  // Every answer waiting on the processor, in the order the frame gets them.
  std::vector<FrameBlock> PullAll(CQorProcessor* processor);

 private:
  // The request's record, kept with its bytes, and the handler's InitDeal made.
  CSvrRequest& Record(CDealBase& handler, CQorProcessor* processor, const ClientRequest& request);

  struct SubmittedRequest {
    std::vector<char> bytes;
    CSvrRequest record;
    tagDealUserReqDef definition;
  };

  CXmlDocument m_document;
  std::deque<SubmittedRequest> m_requests;
  std::set<CQorProcessor*> m_processors;
};

// The XML region of a success answer (up to its first zero byte) or a failure answer, loaded.
std::unique_ptr<CXmlDocument> LoadAnswer(const std::string& bytes);

}  // namespace keelbrin::testing
