#include "qorserver/QorServer.h"

#include <cstring>
#include <vector>

#include "WorkroomDeals.h"
#include "keelbrin/DataConnection.h"
#include "keelbrin/DealBase.h"
#include "keelbrin/OnlineUser.h"
#include "keelbrin/QorProcessor.h"
#include "keelbrin/XmlDocument.h"
#include "qorframes/QorFrames.h"
#include "win/textfield.h"

namespace qorserver {
namespace {

constexpr int kPoolConnections = 2;
constexpr int kPoolMaximum = 8;
// A user id: 12 characters ("001001000001"), as the online-user record and the processor keep it.
constexpr std::size_t kMaxUserIDLength = 12;

// The answers the processor holds, the first of them as text up to its first zero byte (the XML region).
std::string PullAnswer(CQorProcessor& processor) {
  std::string answer;
  for (;;) {
    std::string name;
    char* data = nullptr;
    unsigned int id = 0;
    int extra1 = 0, flags = 0, extra2 = 0;
    const int length = processor.OnSendData(name, data, id, extra1, flags, extra2);
    if (length <= 0) return answer;
    if (answer.empty()) answer.assign(data, strnlen(data, static_cast<std::size_t>(length)));
    delete[] data;
  }
}

// The MD5 text of the user's password as the users table keeps it; empty for a user who is not there (or has
// no password) and when the database cannot be asked.
std::string StoredDigest(std::string_view userID) {
  CDataConnectionEx* database = nullptr;
  if (!CDealBase::GetDataConnectionSt(database) || database == nullptr) return {};
  std::string digest;
  try {
    const keelbrin::CDbRowSet rows = database->CallProcedure("dbo.spUserPasswordDigest", {std::string(userID)});
    if (rows.GetRowCount() > 0) digest = rows.GetText(0, 1);
  } catch (...) {
    digest.clear();
  }
  CDealBase::CloseDataConnectionSt(database);
  return digest;
}

}  // namespace

CQorServer::CQorServer() = default;

CQorServer::~CQorServer() {
  if (!m_bStarted) return;
  CDealBase::SetUserRightMgr(nullptr);
  CDealBase::Init(nullptr, nullptr, nullptr);
  m_users.RemoveAll();
}

bool CQorServer::Start(const std::string& connectionString, std::string& whyNot) {
  if (!m_pool.Open(connectionString.c_str(), kPoolConnections, kPoolMaximum)) {
    whyNot = "cannot open the database connections";
    return false;
  }
  CDealBase::Init(&m_pool, &m_users, nullptr);
  // Asked in the step that puts a user online, which his removal ("DelUser") waits for: a login proved
  // before his account was deleted never puts him online after the removal.
  m_users.SetAdmission([](const std::string& userID) { return !StoredDigest(userID).empty(); });
  m_bStarted = true;
  if (!m_versions.QryAllVersionFuncs()) {
    whyNot = "cannot read the version functions";
    return false;
  }
  m_rights.SetVersionMgr(&m_versions);
  m_rights.Init();
  CDealBase::SetUserRightMgr(&m_rights);
  return true;
}

bool CQorServer::Authenticate(std::string_view userID, std::string_view nonce, std::string_view proof) {
  const std::string digest = StoredDigest(userID);
  return !digest.empty() && qorframes::SameProof(proof, qorframes::LoginProof(nonce, userID, digest));
}

std::unique_ptr<QorConnection> CQorServer::Connect(std::string_view userID) {
  if (userID.empty() || userID.size() > kMaxUserIDLength) return nullptr;
  auto connection = std::make_unique<QorConnection>();
  connection->userID = std::string(userID);
  connection->processor = static_cast<CQorProcessor*>(RUNTIME_CLASS(CQorProcessor)->CreateObject());
  if (!CDealBase::AddProcessor(connection->processor)) {
    delete connection->processor;
    return nullptr;
  }
  {
    std::lock_guard lock(m_mutex);
    if (PutOnline(connection->userID, connection->processor)) {
      m_processors[connection->userID].push_back(connection->processor);
      return connection;
    }
  }
  DestroyProcessor(connection->processor);
  return nullptr;
}

bool CQorServer::PutOnline(const std::string& userID, CQorProcessor* processor) {
  processor->SetID(userID.c_str());
  return m_users.AddOnlineUser(userID.c_str(), "", "", processor, userID.c_str(), nullptr, 1) != nullptr;
}

// A processor is destroyed only once it has left the registry: a request thread may still find a registered
// one and queue an answer on it.  The registry refuses only while its lock stays taken past the wait (logged),
// so the removal is asked again until it is done.
void CQorServer::DestroyProcessor(CQorProcessor* processor) {
  while (!CDealBase::RemoveProcessor(processor)) {
  }
  processor->OnDestroy(0);
  delete processor;
}

void CQorServer::Disconnect(std::unique_ptr<QorConnection> connection) {
  if (!connection) return;
  {
    std::lock_guard lock(m_mutex);
    std::vector<CQorProcessor*>& open = m_processors[connection->userID];
    std::erase(open, connection->processor);
    if (open.empty()) {
      m_processors.erase(connection->userID);
      m_users.RemoveOnlineUser(connection->userID.c_str());
    } else if (const tagOnlineUser* user = m_users.FindOnlineUser(connection->userID.c_str());
               user != nullptr && user->pProcessor == connection->processor) {
      PutOnline(connection->userID, open.back());
    }
  }
  DestroyProcessor(connection->processor);
}

std::string CQorServer::Serve(QorConnection& connection, std::string_view operation, const std::string& xml, int id) {
  const std::size_t bang = operation.find('!');
  std::vector<char> bytes(xml.begin(), xml.end());
  bytes.push_back('\0');

  CSvrRequest request;
  win::CopyToField(request.szUserID, connection.userID);
  win::CopyToField(request.szName, operation.substr(0, bang));
  win::CopyToField(request.szType, bang == std::string_view::npos ? std::string_view() : operation.substr(bang + 1));
  request.nID = id;
  request.pXML = bytes.data();
  request.nTotalLen = static_cast<int>(bytes.size());
  request.pProcessor = connection.processor;
  request.szAnsName = std::string(operation);
  tagOnlineUser* user = m_users.FindOnlineUser(connection.userID.c_str());
  request.pOnlineUser = user && user->bOnline ? user : nullptr;

  std::unique_ptr<CDealBase> handler = MakeWorkroomDeal(operation);
  if (!handler) {
    const std::string message = "服务器不能处理请求：" + std::string(operation);
    CDealBase::ResponseDealReqFailedSt(&request, CDealBase::kFailureCode, message.c_str(), nullptr, 0, 1);
    return PullAnswer(*connection.processor);
  }
  tagDealUserReqDef definition;
  win::CopyToField(definition.szReqType, "query");
  CXmlDocument document;
  handler->InitDeal(&definition);
  handler->SetOnlineUser(request.pOnlineUser);
  handler->Deal(&request, &document);  // every workroom handler is done with its request when Deal returns
  return PullAnswer(*connection.processor);
}

}  // namespace qorserver
