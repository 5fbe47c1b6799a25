#include "qorserver/QorServer.h"

#include <cstring>
#include <optional>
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

// The connection string with the sessions' time limits, so that every connection the pool opens, now or later,
// gives up a lock wait or a statement at its deadline.
std::string WithTimeLimits(const std::string& connectionString, const Deadlines& deadlines) {
  return connectionString + " options='-c lock_timeout=" + std::to_string(deadlines.lock) +
         " -c statement_timeout=" + std::to_string(deadlines.statement) + "'";
}

}  // namespace

CQorServer::CQorServer() = default;

CQorServer::~CQorServer() {
  // Every connection has ended: nothing holds the registry any more, so one more removal lets them go.
  for (CQorProcessor* processor : m_retired) {
    if (CDealBase::RemoveProcessor(processor)) {
      processor->OnDestroy(0);
      delete processor;
    }
  }
  if (!m_bStarted) return;
  CDealBase::SetUserRightMgr(nullptr);
  CDealBase::Init(nullptr, nullptr, nullptr);
  m_users.RemoveAll();
}

bool CQorServer::Start(const std::string& connectionString, std::string& whyNot, const Deadlines& deadlines) {
  m_turnDeadline = deadlines.turn;
  if (!m_pool.Open(WithTimeLimits(connectionString, deadlines).c_str(), kPoolConnections, kPoolMaximum)) {
    whyNot = "cannot open the database connections";
    return false;
  }
  CDealBase::Init(&m_pool, &m_users, nullptr);
  m_users.SetAdmission([this](const std::string& userID) { return Admits(userID); });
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

std::optional<std::string> CQorServer::Authenticate(std::string_view userID, std::string_view nonce,
                                                    std::string_view proof) {
  std::string digest = StoredDigest(userID);
  if (digest.empty() || !qorframes::SameProof(proof, qorframes::LoginProof(nonce, userID, digest))) return std::nullopt;
  return digest;
}

std::unique_ptr<QorConnection> CQorServer::Connect(std::string_view userID, std::string_view provenDigest) {
  if (userID.empty() || userID.size() > kMaxUserIDLength) return nullptr;
  auto connection = std::make_unique<QorConnection>();
  connection->userID = std::string(userID);
  connection->digest = std::string(provenDigest);
  connection->processor = static_cast<CQorProcessor*>(RUNTIME_CLASS(CQorProcessor)->CreateObject());
  if (!CDealBase::AddProcessor(connection->processor)) {
    delete connection->processor;
    return nullptr;
  }
  {
    std::lock_guard lock(m_mutex);
    if (PutOnline(*connection, false)) {
      m_connections[connection->userID].push_back(connection.get());
      return connection;
    }
  }
  DestroyProcessor(connection->processor);
  return nullptr;
}

bool CQorServer::PutOnline(const QorConnection& connection, bool moving) {
  connection.processor->SetID(connection.userID.c_str());
  m_admitting = {&connection, moving};
  const bool online = m_users.AddOnlineUser(connection.userID.c_str(), "", "", connection.processor,
                                            connection.userID.c_str(), nullptr, 1) != nullptr;
  m_admitting = {};
  return online;
}

// Asked in the step of the online users that his removal ("DelUser", a new password) waits for, after that
// removal committed or before it takes him offline: a login proved before his account was deleted or with the
// password he had before never puts him online after the removal.  An offline record with connections still
// open was taken offline by a removal: those connections are cut, for good, by the login that comes after it.
bool CQorServer::Admits(const std::string& userID) {
  const std::string stored = StoredDigest(userID);
  const std::string& proven = m_admitting.connection->digest;
  if (stored.empty() || (!proven.empty() && stored != proven)) return false;
  const auto open = m_connections.find(userID);
  if (open == m_connections.end() || OnlineRecord(userID) != nullptr) return true;
  if (m_admitting.moving) return false;
  for (QorConnection* connection : open->second) connection->cut = true;
  m_connections.erase(open);
  return true;
}

tagOnlineUser* CQorServer::OnlineRecord(const std::string& userID) {
  tagOnlineUser copy;
  if (!m_users.FindOnlineUser(userID.c_str(), &copy) || !copy.bOnline) return nullptr;
  return m_users.FindOnlineUser(userID.c_str());
}

// A processor is destroyed only once it has left the registry: a request thread may still find a registered
// one and queue an answer on it.  The registry refuses only while its lock stays taken past the wait (logged);
// the processor is then kept aside and let go after a later removal succeeds, or when the server ends.
void CQorServer::DestroyProcessor(CQorProcessor* processor) {
  if (!CDealBase::RemoveProcessor(processor)) {
    const std::lock_guard lock(m_retiredMutex);
    m_retired.push_back(processor);
    return;
  }
  processor->OnDestroy(0);
  delete processor;
  std::vector<CQorProcessor*> retired;
  {
    const std::lock_guard lock(m_retiredMutex);
    retired.swap(m_retired);
  }
  for (CQorProcessor* kept : retired) DestroyProcessor(kept);
}

void CQorServer::Disconnect(std::unique_ptr<QorConnection> connection) {
  if (!connection) return;
  {
    std::lock_guard lock(m_mutex);
    const auto found = m_connections.find(connection->userID);
    if (found != m_connections.end() && std::erase(found->second, connection.get()) > 0) {
      tagOnlineUser record;
      if (found->second.empty()) {
        m_connections.erase(found);
        m_users.RemoveOnlineUser(connection->userID.c_str());
      } else if (m_users.FindOnlineUser(connection->userID.c_str(), &record) &&
                 record.pProcessor == connection->processor) {
        // Refused only when his account went or changed its password: the removal that follows takes him
        // offline; the record must not keep the ended connection's processor meanwhile.
        if (!PutOnline(*found->second.back(), true)) m_users.RemoveOnlineUser(connection->userID.c_str());
      }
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

  if (!MakeWorkroomDeal(operation)) {
    const std::string message = "服务器不能处理请求：" + std::string(operation);
    CDealBase::ResponseDealReqFailedSt(&request, CDealBase::kFailureCode, message.c_str(), nullptr, 0, 1);
  } else if (!RunsAlone(operation)) {
    RunInTurn(connection, request, operation, RequestOrder::Kind::kRequest, Road::kDeal);
  } else {
    RunAlone(connection, request, operation);
  }
  return PullAnswer(*connection.processor);
}

// A change that runs alone is checked beside the others first: one its user may not make never waits for, nor
// holds back, anyone.  It is checked again in its own turn, on the state it finds there.
void CQorServer::RunAlone(QorConnection& connection, CSvrRequest& request, std::string_view operation) {
  const RequestOrder::ChangeClaim claim(m_order, connection.userID);
  if (!claim.Held()) {
    CDealBase::ResponseDealReqFailedSt(&request, CDealBase::kFailureCode, kChangeUnderWayText, nullptr, 0, 1);
    return;
  }
  if (RunInTurn(connection, request, operation, RequestOrder::Kind::kRequest, Road::kCheck))
    RunInTurn(connection, request, operation, RequestOrder::Kind::kRightsChange, Road::kDeal);
}

bool CQorServer::RunInTurn(QorConnection& connection, CSvrRequest& request, std::string_view operation,
                           RequestOrder::Kind kind, Road road) {
  const RequestOrder::Turn turn(m_order, kind, m_turnDeadline);
  if (!turn.Taken()) {
    CDealBase::ResponseDealReqFailedSt(&request, CDealBase::kFailureCode, CDealBase::kBusyText, nullptr, 0, 1);
    return false;
  }
  // Who asks is read in the turn, so a deletion or a new password answered before it has taken him offline.  The
  // record first: a login that cut this connection off has set cut before it put the record online.
  tagOnlineUser* online = OnlineRecord(connection.userID);
  request.pOnlineUser = online != nullptr && !connection.cut ? online : nullptr;
  TryReadingRightsAgain();

  const std::unique_ptr<CDealBase> handler = MakeWorkroomDeal(operation);
  tagDealUserReqDef definition;
  win::CopyToField(definition.szReqType, "query");
  CXmlDocument document;
  handler->InitDeal(&definition);
  handler->SetOnlineUser(request.pOnlineUser);
  if (road == Road::kCheck) return handler->Check(&request, &document) != 0;
  handler->Deal(&request, &document);  // every workroom handler is done with its request when Deal returns
  // A change whose reload failed tries once more within its own turn.
  if (kind == RequestOrder::Kind::kRightsChange) TryReadingRightsAgain();
  return true;
}

// What failed grants nothing until it is read, so the requests beside the one reading it again are never granted
// what they should not be; reading it again only gives back what a failed read took away, so it needs no turn
// of its own.  One read that fails ends the try (the database cannot be read now): a try costs its request at
// most one wait for the database.
void CQorServer::TryReadingRightsAgain() {
  if (m_rights.FailedParts() == 0 && !m_users.HasStaleGroupLists()) return;
  const std::unique_lock reading(m_readingAgain, std::try_to_lock);
  if (reading.owns_lock() && m_rights.ReloadFailedParts()) m_users.RereadStaleGroupLists();
}

}  // namespace qorserver
