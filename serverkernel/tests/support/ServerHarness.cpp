/*
 * Plays the server program and its network frame around the kernel. A request is copied into a
 * record that the harness owns, the handler is initialised with it and run, and the answers are
 * then pulled from the processor block by block. Connected processors sit in a set until they are
 * disconnected, by the test, by a pull that finds them finished, or by the destructor.
 */
#include "ServerHarness.h"

#include <cstring>
#include <stdexcept>

#include "win/textfield.h"

namespace keelbrin::testing {

ServerHarness::~ServerHarness() {
  while (!m_processors.empty()) Disconnect(*m_processors.begin());
}

CQorProcessor* ServerHarness::Connect() {
  auto* processor = static_cast<CQorProcessor*>(RUNTIME_CLASS(CQorProcessor)->CreateObject());
  // Only a registered processor enters the set, since Disconnect throws for one the registry does
  // not hold.
  if (!CDealBase::AddProcessor(processor)) {
    delete processor;
    throw std::runtime_error("the processor registry refused a new processor");
  }
  m_processors.insert(processor);
  return processor;
}

void ServerHarness::Disconnect(CQorProcessor* processor) {
  if (!CDealBase::RemoveProcessor(processor)) throw std::runtime_error("the processor registry refused a removal");
  processor->OnDestroy(0);
  m_processors.erase(processor);
  delete processor;
}

int ServerHarness::Submit(CDealBase& handler, CQorProcessor* processor, const ClientRequest& request) {
  return handler.Deal(&Record(handler, processor, request), &m_document);
}

int ServerHarness::Check(CDealBase& handler, CQorProcessor* processor, const ClientRequest& request) {
  return handler.Check(&Record(handler, processor, request), &m_document);
}

CSvrRequest& ServerHarness::Record(CDealBase& handler, CQorProcessor* processor, const ClientRequest& request) {
  // A deque keeps earlier elements in place as it grows, so the pointers handlers hold into older
  // records stay valid.
  SubmittedRequest& submitted = m_requests.emplace_back();
  const std::size_t blockOffset = request.blockOffset != 0 ? request.blockOffset : request.xml.size() + 1;
  // With 4 bytes of XML and a 3-byte block, offset 0 becomes 5 and the total 8; offset 16 gives
  // 19, with zeros between. A given offset must exceed the XML's length, or the block overwrites
  // the text or its NUL.
  submitted.bytes.assign(request.block.empty() ? request.xml.size() + 1 : blockOffset + request.block.size(), '\0');
  std::memcpy(submitted.bytes.data(), request.xml.data(), request.xml.size());
  if (!request.block.empty())
    std::memcpy(submitted.bytes.data() + blockOffset, request.block.data(), request.block.size());

  CSvrRequest& record = submitted.record;
  win::CopyToField(record.szUserID, request.userID);
  win::CopyToField(record.szName, request.objectName);
  win::CopyToField(record.szType, request.operationName);
  record.nID = request.id;
  record.pXML = submitted.bytes.data();
  record.nTotalLen = static_cast<int>(submitted.bytes.size());
  record.pProcessor = processor;
  record.szAnsName = request.answerName;
  record.nCodePage = request.codePage;
  record.pOnlineUser = request.onlineUser;
  win::CopyToField(submitted.definition.szReqType, "query");
  handler.InitDeal(&submitted.definition);
  return record;
}

FrameBlock ServerHarness::Pull(CQorProcessor* processor) {
  FrameBlock block;
  char* data = nullptr;
  int unused1 = 0, unused2 = 0;
  block.result = processor->OnSendData(block.name, data, block.id, unused1, block.flags, unused2);
  if (block.result > 0) {
    // The explicit length keeps zero bytes inside the answer.
    block.bytes.assign(data, static_cast<std::size_t>(block.result));
    delete[] data;
  }
  // The caller's pointer dangles after this, so PullAll too may leave its processor deleted.
  if (block.result < 0 && processor->IsDeleteRequested()) Disconnect(processor);
  return block;
}

std::vector<FrameBlock> ServerHarness::PullAll(CQorProcessor* processor) {
  std::vector<FrameBlock> blocks;
  for (FrameBlock block = Pull(processor); block.result > 0; block = Pull(processor)) blocks.push_back(block);
  return blocks;
}

std::unique_ptr<CXmlDocument> LoadAnswer(const std::string& bytes) {
  auto document = std::make_unique<CXmlDocument>();
  // Going through c_str() ends the view at the first zero byte, which keeps a binary block away
  // from the parser.
  if (!document->LoadXml(std::string_view(bytes.c_str()))) throw std::runtime_error("an answer that is not XML");
  return document;
}

}  // namespace keelbrin::testing
