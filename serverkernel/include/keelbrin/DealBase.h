// The base of every request handler of the server program, and the kernel's process-wide settings.
//
// For each request the server program creates a handler derived from CDealBase, calls InitDeal and Deal,
// and deletes the handler when Deal returned 1.  Deal runs the road all handlers share: load the request
// text into the document, read the envelope fields the kernel understands, check the user's rights when
// the handler asks for it, run the handler's DealReq, and answer every failure with exactly one failure
// answer.  Handlers fail by throwing CDealError (or a bare const char*): its text becomes the answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keelbrin/ReaderWriter.h"
#include "win/clock.h"
#include "win/runtime_class.h"
#include "win/types.h"

class CAutoUpgradeMgr;
class CDataConnectionEx;
class CDataConnectionPool;
class COnlineUserMgr;
class CQorProcessor;
class CUserRightMgr;
class CXmlDocument;
class CZylNetFrameProcessor_LinkView;
struct tagOnlineUser;
class CDealBase;

// The server program's record of one request, as far as the kernel reads and writes it.
struct CSvrRequest {
  char szUserID[16] = {};           // the requesting user's id
  int nID = 0;                      // the client's request id, echoed in every answer
  char szName[33] = {};             // the request's object name ("JoinWorkroom" of "JoinWorkroom!Deal")
  char szType[19] = {};             // the request's operation name, empty for bare names
  char* pXML = nullptr;             // the received bytes: the XML text, NUL, then optionally the binary block
  int nTotalLen = 0;                // bytes received in pXML
  char* pData = nullptr;            // written by the kernel: the binary block inside pXML
  int nDataLen = 0;                 // written by the kernel: the binary block's length
  CQorProcessor* pProcessor = nullptr;  // the connection the answers are queued on
  tagOnlineUser* pOnlineUser = nullptr;  // the user's online record, null when not logged in
  CDealBase* pDeal = nullptr;       // written by the kernel: the handler working on the request
  std::string szAnsName;            // handed with every answer to the answer queue (first 64 characters)
  int nCodePage = 936;              // the client's code page; 950 gets failure messages in BIG5
};

// The server program's definition of one kind of request.
struct tagDealUserReqDef {
  char szReqType[33] = {};
  char szReqName[64] = {};
};

// A failure inside the request road whose text is answered to the client.
class CDealError {
 public:
  explicit CDealError(std::string text) : m_sText(std::move(text)) {}
  const std::string& Text() const { return m_sText; }

 private:
  std::string m_sText;
};

class CDealBase : public CObject {
  DECLARE_DYNCREATE(CDealBase)

 public:
  // Sent (and waited for) to the monitor window around a traced user's request: wParam is the CSvrRequest*,
  // lParam the handler.
  static constexpr UINT kDealStartMessage = 0x2902;
  static constexpr UINT kDealEndMessage = 0x2903;
  static constexpr int kFailureCode = -1;
  static constexpr int kRefusedRightCode = -100;
  // The failure answer's text for a request that gave up at a time limit (its database work, or its turn
  // in the server's order): nothing of it was kept and it may be asked again.
  static constexpr char kBusyText[] = "服务器忙，请稍后重试";

  CDealBase() = default;
  ~CDealBase() override = default;

  // Parses the request into the document and reads the envelope; 1 to go on, 0 when the request has been
  // answered with a failure.
  virtual int LoadUserReq();
  // The handler's own work; *pFinished = 0 keeps the request open after Deal returns.  The base does nothing.
  virtual int DealReq(int* pFinished);
  // Clears the links between the handler and the request.
  virtual void DoDealEnd(int bFinished);
  // The user's rights for this request, checked against the rights model as the handler's fields ask
  // (m_bCheckInfoRight, m_sInfoSortCode or m_sInfoCode, m_cOpType and m_sOpCode, m_dwRight): below 1 refuses
  // it.  A failure or refusal is answered here (code -1, or -100 for a refusal) unless only the rights were
  // asked.
  virtual int IsHasRight();

  // Start-up, before requests flow (not locked).
  static void Init(CDataConnectionPool* pool, COnlineUserMgr* onlineUsers, HWND monitorWnd);
  static void SetQorID(std::string_view id) { m_sQorID = id; }
  static std::string GetQorID() { return m_sQorID; }
  static void SetOrgDN(std::string_view orgDN) { m_sOrgDN = orgDN; }
  static const std::string& GetOrgDN() { return m_sOrgDN; }
  static void SetSvrID(std::string_view svrID) { m_sSvrID = svrID; }
  static const std::string& GetSvrID() { return m_sSvrID; }
  static void SetUserRightMgr(CUserRightMgr* manager) { m_pUserRightMgr = manager; }
  static CUserRightMgr* GetUserRightMgr() { return m_pUserRightMgr; }
  static void SetAutoUpgradeMgr(CAutoUpgradeMgr* manager) { m_pAutoUpgradeMgr = manager; }
  static COnlineUserMgr* GetOnlineUserMgr() { return m_pOnlineUserMgr; }
  static HWND GetMonitorWnd() { return m_hMonitorWnd; }
  static void SetReqManagerThreadID(DWORD threadID) { m_dwReqManagerThreadID = threadID; }
  static void SetNetFrameProcessor_LinkView(CZylNetFrameProcessor_LinkView* view) { m_pLinkView = view; }
  // Traces the requests of userID (compared exactly) to the monitor window while bSend is set.
  static void SetIsSendDealMsg(int bSend, const char* userID);
  static void SetProcessorMaxWaitSeconds(int readSecs, int writeSecs);

  // Per request.
  void InitDeal(tagDealUserReqDef* def) { m_pReqDef = def; }
  // Runs the road; returns 1 when the handler is done with the request, 0 when it keeps working on it.
  int Deal(CSvrRequest* request, CXmlDocument* doc);
  // Runs the road up to the rights check and no further: 1 when the request would go on to DealReq (its user
  // may make it); 0 when it has been answered (a failure, a refusal, or the rights a rights-only request asked
  // for).  Nothing of the request is done: a server decides with it whether the request is worth a turn that
  // costs others a wait, and then runs Deal on a new handler, which checks again.
  int Check(CSvrRequest* request, CXmlDocument* doc);
  void SetOnlineUser(tagOnlineUser* user) { m_pOnlineUser = user; }
  int IsSucceeded() const { return m_bSucceeded; }
  std::string GetLastError() const { return m_sLastError; }
  DWORD GetStartTickCount() const { return m_dwStartTickCount; }
  std::string GetReqName() const;
  std::string GetReqType() const;
  void DealEnd(int bFinished);

  // Answers.  SendData queues len bytes on the processor's answer queue, holding the registry's read lock
  // for it when lock is set; owned = 1 hands the buffer (new char[]) over, owned = 0 queues a copy with a
  // NUL added.  0 when the processor is gone or the lock timed out; the buffer then stays the caller's.
  static int SendData(CQorProcessor* processor, void* data, int len, const char* name, int owned, int id, int lock);
  static void ResponseDealReqFailedSt(CSvrRequest* request, int code, const char* msg, const char* business,
                                      int no, int last);

  // The processor registry: live processors, sorted by address, under m_rwProcessor.
  static int AddProcessor(CQorProcessor* processor);
  static int RemoveProcessor(CQorProcessor* processor);
  // The caller holds the registry's read or write lock.
  static int IsProcessorExists(CQorProcessor* processor);
  // Takes the read lock; keeps it and returns 1 when processor is registered (or null).
  static int LockProcessor(CQorProcessor* processor);
  static void UnlockProcessor();
  static void LogProcessorArray();

  // Appends "time: text" to the server log "qorsvr.log" in the current directory; with show, the text also
  // goes to the log view.
  static void write_DebugInfo(const char* text, int show);

  // Creates every missing directory of a Windows path; 0 when all exist afterwards, -1 when one could not
  // be created.
  static int CreateMultiLevelDir(std::string_view path);

  // The connection pool given to Init.
  static int GetDataConnectionSt(CDataConnectionEx*& connection);
  static void CloseDataConnectionSt(CDataConnectionEx* connection);
  static void RemoveDataConnection(CDataConnectionEx* connection);

  // Process-wide settings and state.
  static inline CDataConnectionPool* m_pConnPool = nullptr;
  static inline COnlineUserMgr* m_pOnlineUserMgr = nullptr;
  static inline HWND m_hMonitorWnd = nullptr;
  static inline int m_bInited = 0;
  static inline int m_bSendDealMsg = 0;
  static inline char m_szShowUserIDMsg[16] = {};
  static inline DWORD m_dwReqManagerThreadID = 0;
  static inline CUserRightMgr* m_pUserRightMgr = nullptr;
  static inline CAutoUpgradeMgr* m_pAutoUpgradeMgr = nullptr;
  static inline CZylNetFrameProcessor_LinkView* m_pLinkView = nullptr;
  static inline std::string m_sQorID;
  static inline std::string m_sOrgDN;
  static inline std::string m_sSvrID;
  static inline std::string m_sXMLResponseFormat;
  static inline std::string m_sXMLResponseFailedFormat;
  static inline CReaderWriter m_rwProcessor;
  static inline std::vector<CQorProcessor*> m_arrProcessorPtr;
  static inline int m_nMaxWaitLockProcessorSecs = 10;
  static inline int m_nMaxWaitModifyLockProcessorSecs = 20;

 protected:
  // Reads the envelope attributes: the binary block of an incdata request.  0 with errText on failure.
  int PreParseUserReq(CSvrRequest* request, std::string& errText);

  // Read one element of the request by path.  1 when found and accepted; a missing element throws
  // errNotFound (0 without it), an empty text throws errEmpty when given, and a text longer than maxLen
  // bytes (maxLen > 0) throws errTooLong (0 without it).
  int SelectSingleNode(const char* path, std::string& out, const char* errNotFound, const char* errEmpty,
                       int maxLen, const char* errTooLong);
  // Leading decimal digits of the text, 0 when none.
  int SelectSingleNode(const char* path, int& out, const char* errNotFound, const char* errEmpty);
  int SelectSingleNode(const char* path, double& out, const char* errNotFound, const char* errEmpty);
  // True exactly for the text "Tr".
  int SelectSingleNode(const char* path, bool& out, const char* errNotFound, const char* errEmpty);
  // "YYYY-MM-DD", "YYYY/MM/DD", each optionally followed by " HH:MM[:SS]"; another text throws errBadDate
  // when given, else leaves out unchanged and returns 0.
  int SelectSingleNode(const char* path, SYSTEMTIME& out, const char* errNotFound, const char* errBadDate);

  // Builds a success answer into a new buffer (*out, new char[], the caller's) and returns its length.
  static int AssembleXML(CSvrRequest* request, const char* business, const char* data, int dataLen, char** out,
                         int no, int last);
  void ResponseUserReq(CSvrRequest* request, const char* business, int no, int last);
  // As ResponseDealReqFailedSt, and remembers msg as the answer already sent for this request.
  void ResponseDealReqFailed(CSvrRequest* request, int code, const char* msg, const char* business, int no,
                             int last);
  int SendData(void* data, int len, int owned, int lock);

  // Answers the request as a refused right: code -100 with the text IsHasRight answers a refusal with.
  void AnswerRefusedRight();
  // The requesting user's operation right, as IsHasRight checks one: mask of opType over opCode (none when
  // empty) for the user and his groups; above 0 grants.  Below 1 when he is not online.
  int HasOpRight(char opType, DWORD mask, const std::string& opCode) const;
  // The requesting user's information right on the category, likewise.
  int HasInfoRight(DWORD mask, const std::string& sortCode) const;
  int GetDataConnection(CDataConnectionEx*& connection) { return GetDataConnectionSt(connection); }
  void CloseDataConnection(CDataConnectionEx* connection) { CloseDataConnectionSt(connection); }

  CXmlDocument* m_pXMLDoc = nullptr;
  CSvrRequest* m_pRequest = nullptr;
  std::string m_sLastError;  // the failure already answered; not empty once the request has been answered
  int m_bNeedCheckRight = 0;
  int m_bCheckInfoRight = 1;
  bool m_bOnlyCheckRight = false;
  std::string m_sInfoSortCode;
  std::string m_sInfoCode;
  char m_cOpType = 0;
  std::string m_sOpCode;
  DWORD m_dwRight = 0;
  int m_bSucceeded = 1;
  DWORD m_dwStartTickCount = 0;
  tagOnlineUser* m_pOnlineUser = nullptr;
  int m_nPageNo = -1;
  int m_nPageSize = 0;
  bool m_bGetTotal = false;
  tagDealUserReqDef* m_pReqDef = nullptr;
  std::string m_sDealName;

 private:
  // Where the road ends: after DealReq, or once the rights are checked (Check).
  enum class Stop { kDone, kAfterRights };
  void BeginDeal(CSvrRequest* request, CXmlDocument* doc);
  bool RunRoadAnsweringFailures(int& finished, Stop stop);
  void RunRoad(std::string& step, int& finished, Stop stop);
  int CheckRights(std::string& step);
  void AnswerFailure(const std::string& text);
  void LogFailure(const std::string& step);
  void SendTraceMessage(UINT message);
  void ReadEnvelopeFields();
  // Nullopt while his list is stale (COnlineUserMgr::HasStaleGroupList): his checks then grant nothing.
  std::optional<std::vector<std::string>> RequestingUserGroups() const;
  int CheckUserRight(CUserRightMgr& rights, const std::vector<std::string>& groups);
  void ResolveInfoSortCode();
};
