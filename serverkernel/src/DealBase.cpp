// The request road: CDealBase::Deal and the start-up of the kernel.
#include "keelbrin/DealBase.h"

#include <cstring>

#include "AnswerText.h"
#include "keelbrin/DataConnection.h"
#include "win/textfield.h"
#include "win/window.h"

IMPLEMENT_DYNCREATE(CDealBase, CObject)

namespace {

constexpr std::size_t kRegistryGrowth = 500;
constexpr const char* kUnknownError = "未知的错误";

}  // namespace

void CDealBase::Init(CDataConnectionPool* pool, COnlineUserMgr* onlineUsers, HWND monitorWnd) {
  m_pConnPool = pool;
  m_pOnlineUserMgr = onlineUsers;
  m_hMonitorWnd = monitorWnd;
  std::memset(m_szShowUserIDMsg, 0, sizeof m_szShowUserIDMsg);
  m_bInited = 1;
  m_arrProcessorPtr.clear();
  m_arrProcessorPtr.reserve(kRegistryGrowth);
  m_sXMLResponseFailedFormat = keelbrin::kFailureAnswerTemplate;
  m_sXMLResponseFormat = keelbrin::kSuccessAnswerTemplate;
}

void CDealBase::SetIsSendDealMsg(int bSend, const char* userID) {
  m_bSendDealMsg = bSend;
  // Switching the trace off also empties the stored user, and SendTraceMessage matches no request
  // without one.
  win::CopyToField(m_szShowUserIDMsg, bSend && userID != nullptr ? std::string_view(userID) : std::string_view());
}

void CDealBase::SetProcessorMaxWaitSeconds(int readSecs, int writeSecs) {
  m_nMaxWaitLockProcessorSecs = readSecs;
  m_nMaxWaitModifyLockProcessorSecs = writeSecs;
}

std::string CDealBase::GetReqName() const {
  // BeginDeal sets m_sDealName to "name - type", so during a request that text is returned; the
  // definition's name serves only while it is empty.
  if (!m_sDealName.empty() || m_pReqDef == nullptr) return m_sDealName;
  return win::FieldText(m_pReqDef->szReqName);
}

std::string CDealBase::GetReqType() const {
  return m_pReqDef != nullptr ? win::FieldText(m_pReqDef->szReqType) : std::string();
}

// A handler overrides this; the base version succeeds without sending an answer.
int CDealBase::DealReq(int*) { return 1; }

// Runs a request from start to end: the road may fail at any step, but the failure is answered
// inside RunRoadAnsweringFailures, so DealEnd is reached either way.
int CDealBase::Deal(CSvrRequest* request, CXmlDocument* doc) {
  BeginDeal(request, doc);
  SendTraceMessage(kDealStartMessage);
  int finished = 1;
  // A handler may have cleared finished before it threw; a failed request has been answered and
  // must be released, so it counts as finished.
  if (!RunRoadAnsweringFailures(finished, Stop::kDone)) finished = 1;
  DealEnd(finished);
  return finished;
}

// Goes the same road as Deal but stops before DealReq. In check-only mode the road has already
// sent the rights as its answer, so the result is 0 whatever they were.
int CDealBase::Check(CSvrRequest* request, CXmlDocument* doc) {
  BeginDeal(request, doc);
  int finished = 1;
  const bool allowed = RunRoadAnsweringFailures(finished, Stop::kAfterRights) && !m_bOnlyCheckRight;
  DoDealEnd(1);
  return allowed ? 1 : 0;
}

// Turns every failure of the road into the request's one failure answer; false after a failure.  Failures
// that are not texts the road or a handler meant to answer are logged with the step reached.
bool CDealBase::RunRoadAnsweringFailures(int& finished, Stop stop) {
  std::string step = "准备加载用户请求！";
  try {
    RunRoad(step, finished, stop);
    return true;
  } catch (const CDealError& error) {
    AnswerFailure(error.Text());
  } catch (const char* text) {
    AnswerFailure(text != nullptr ? text : kUnknownError);
  } catch (const COLEDBException& error) {
    // A timeout gets the busy text instead of the database's own error text.
    AnswerFailure(error.IsTimedOut() ? kBusyText : error.GetDBErrorInfo());
    LogFailure(step);
  } catch (...) {
    AnswerFailure(kUnknownError);
    LogFailure(step);
  }
  return false;
}

void CDealBase::BeginDeal(CSvrRequest* request, CXmlDocument* doc) {
  m_dwStartTickCount = GetTickCount();
  m_pRequest = request;
  m_pXMLDoc = doc;
  // The link back from the request lasts until DoDealEnd clears it for a finished request.
  request->pDeal = this;
  m_pOnlineUser = request->pOnlineUser;
  m_sDealName = win::FieldText(request->szName) + " - " + win::FieldText(request->szType);
}

// Steps of the road that may throw; `step` tells the log how far the road got.
void CDealBase::RunRoad(std::string& step, int& finished, Stop stop) {
  if (!LoadUserReq()) throw CDealError("加载用户请求失败！");
  step = "准备检查权限: 是否需要: " + std::to_string(m_bNeedCheckRight) +
         " 仅检查权限: " + std::to_string(m_bOnlyCheckRight ? 1 : 0) + "!";
  const int rights = CheckRights(step);
  // The result is the answer here, a refusal included, so this comes before the test that turns a
  // refusal into a failure.
  if (m_bOnlyCheckRight) {
    ResponseUserReq(m_pRequest, keelbrin::RightsBody(rights).c_str(), 0, 1);
    step = "仅检查应答权限完成";
    return;
  }
  // IsHasRight may have answered the refusal already; AnswerFailure then adds no second answer,
  // but the throw still keeps DealReq from running.
  if (rights < 1) {
    throw CDealError("您没有权限进行" + win::FieldText(m_pRequest->szName) + "操作！");
  }
  if (stop == Stop::kAfterRights) return;
  step = "准备处理";
  // The handler can set finished to 0, and DealEnd then leaves the request linked to this object.
  m_bSucceeded = DealReq(&finished);
  step = "处理请求完成";
}

int CDealBase::CheckRights(std::string& step) {
  // Both flags must be off to skip the check, since check-only mode needs a result to report.
  if (!m_bNeedCheckRight && !m_bOnlyCheckRight) return 1;
  const int rights = IsHasRight();
  step = "检查权限完成";
  return rights;
}

// Answers the request with text unless it has been answered already.
void CDealBase::AnswerFailure(const std::string& text) {
  if (m_sLastError.empty()) ResponseDealReqFailed(m_pRequest, kFailureCode, text.c_str(), nullptr, 0, 1);
  m_bSucceeded = 0;
}

void CDealBase::LogFailure(const std::string& step) {
  const std::string line = "用户" + win::FieldText(m_pRequest->szUserID) + "进行操作" +
                           win::FieldText(m_pRequest->szName) + "!" + win::FieldText(m_pRequest->szType) +
                           "时当步骤时：" + step + " 产生错误: " +
                           (m_sLastError.empty() ? kUnknownError : m_sLastError) + "！";
  write_DebugInfo(line.c_str(), 1);
}

void CDealBase::SendTraceMessage(UINT message) {
  if (!m_bSendDealMsg || m_pRequest == nullptr || !IsWindow(m_hMonitorWnd)) return;
  const std::string userID = win::FieldText(m_pRequest->szUserID);
  // Only requests of the one user chosen in SetIsSendDealMsg are traced.
  if (userID.empty() || userID != win::FieldText(m_szShowUserIDMsg)) return;
  // SendMessage returns only after the window has handled the message, so both pointers stay valid
  // while it reads them.
  SendMessage(m_hMonitorWnd, message, reinterpret_cast<WPARAM>(m_pRequest), reinterpret_cast<LPARAM>(this));
}

void CDealBase::DealEnd(int bFinished) {
  if (bFinished) {
    // Sent before DoDealEnd, which clears m_pRequest; without a request no trace goes out.
    SendTraceMessage(kDealEndMessage);
    m_pReqDef = nullptr;
  }
  DoDealEnd(bFinished);
}

void CDealBase::DoDealEnd(int bFinished) {
  // An unfinished request keeps its pDeal, while this object drops its own pointers in both cases.
  if (bFinished && m_pRequest != nullptr) m_pRequest->pDeal = nullptr;
  m_pRequest = nullptr;
  m_pXMLDoc = nullptr;
}
