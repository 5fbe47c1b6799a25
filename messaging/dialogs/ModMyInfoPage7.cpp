// The history page of the personal settings dialog: cleaning of old local history and download files.
#include <cstdint>

#include "core/TextGroups.h"
#include "core/ZylQorQQResource.h"
#include "dialogs/HistoryCleaning.h"
#include "dialogs/ModMyInfoPages.h"
#include "session/KivNetSession.h"
#include "win/button.h"
#include "win/clock.h"
#include "win/ddx.h"
#include "win/path.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

constexpr char kDoneText[] = "全部清理完毕";
constexpr char kFailedText[] = "无法删除历史文件：";
constexpr std::int64_t kSecondsPerDay = 86400;

}  // namespace

BEGIN_MESSAGE_MAP(CModMyInfoPage7, TStackedPage)
ON_BN_CLICKED(CModMyInfoPage7::kCleanButtonId, &CModMyInfoPage7::OnClean)
END_MESSAGE_MAP()

CModMyInfoPage7::CModMyInfoPage7(CKivNetSession& session) : TStackedPage(kTemplateId), m_session(session) {
  RegisterLanguageKeyID(murmelo::kLngDialogs, kTemplateId);
}

void CModMyInfoPage7::DoDataExchange(CDataExchange* pDX) {
  DDX_Check(pDX, kPublicColumnsId, m_nPublicColumns);
  DDX_Check(pDX, kMailId, m_nMail);
  DDX_Check(pDX, kSystemMessagesId, m_nSystemMessages);
  DDX_Text(pDX, kDaysId, m_nDays);
  DDX_Text(pDX, kStatusId, m_strStatus);
}

// The folders lie in the user settings folder ("...\ChatSet\"); a run that meets a file it cannot delete
// ends there and says which.  Two folders are named by the own user id: an id that is no plain file name
// would lead elsewhere, and then nothing is cleaned.
void CModMyInfoPage7::OnClean() {
  if (!UpdateData(TRUE) || m_nDays <= 0) return;
  const CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  if (!resource || resource->m_strUserSetPath.IsEmpty()) return;
  const CString& base = resource->m_strUserSetPath;
  const CString& userId = m_session.m_myInfo.strUserID;
  if (!win::IsPlainFileName(userId.GetString())) return;
  const std::time_t cutoff =
      static_cast<std::time_t>(win::CurrentClock().TimeOfDay() - static_cast<std::int64_t>(m_nDays) * kSecondsPerDay);
  const struct {
    int ticked;
    CString folder;
  } folders[] = {
      {m_nPublicColumns, base + "HDep\\"},
      {m_nMail, base + "Mail\\" + userId + "\\"},
      {m_nSystemMessages, base + "HMsg\\" + userId + "\\"},
  };
  for (const auto& folder : folders) {
    if (!folder.ticked) continue;
    const murmelo::HistoryCleaningResult result =
        murmelo::CleanHistoryFolder(win::MapPath(folder.folder.GetString()), cutoff);
    if (!result.ok) {
      CZylDataChannelCtrl::ShowSystemMessageInfo(CString(kFailedText) + result.failedPath.c_str());
      return;
    }
  }
  m_strStatus = kDoneText;
  UpdateData(FALSE);
}
