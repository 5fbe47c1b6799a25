#include "conversation/TSHtmlEditCtrl.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/TextGroups.h"
#include "core/Texts.h"
#include "core/ZylQorQQResource.h"
#include "records/FriendInfo.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/gbk.h"
#include "win/menu.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::Word;

namespace {

constexpr std::string_view kFileLinkPrefix = "app:hfile";
constexpr char kUserIdMarker[] = "(UserID:";
// The receiver's id goes right after the link's 9-character name ("app:hfile").
constexpr int kUserIdPosition = 9;

// The path of a file link, "app:hfile[<path>]" or, tagged, "app:hfile(UserID:<id>)[<path>]": the text from
// the first "[" to the "]" that ends the link.  Empty for any other link and a malformed one.
CString FileLinkPath(const CString& link) {
  const std::string_view text(link.GetString(), static_cast<std::size_t>(link.GetLength()));
  if (!text.starts_with(kFileLinkPrefix)) return {};
  const std::size_t open = win::FindGbkChar(text, '[', kFileLinkPrefix.size());
  if (open == std::string_view::npos) return {};
  // The closing bracket must be the link's last character, not the second byte of one.
  std::size_t last = open;
  for (std::size_t pos = open; pos < text.size(); pos += win::GbkCharLength(text, pos)) last = pos;
  if (last == open || text[last] != ']') return {};
  return CString(text.substr(open + 1, last - open - 1));
}

}  // namespace

IMPLEMENT_DYNCREATE(CTSHtmlEditCtrl, CTicklonHtmlEditViewCtrl)

BEGIN_MESSAGE_MAP(CTSHtmlEditCtrl, CTicklonHtmlEditViewCtrl)
ON_WM_CREATE()
ON_WM_TIMER()
END_MESSAGE_MAP()

int CTSHtmlEditCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CTicklonHtmlEditViewCtrl::OnCreate(lpCreateStruct) == -1) return -1;
  if (const CZylQorQQResource* resource = CZylQorQQResource::GetResource()) SetFileFolder(resource->m_strUserSetPath);
  return 0;
}

void CTSHtmlEditCtrl::SetPeer(LPCSTR userId) {
  m_strPeer = userId ? userId : "";
  CString pending;
  {
    CQQDisplayLock lock;
    if (CKivNetSession* session = lock.Session()) pending = std::exchange(session->m_strPendingHtml, CString());
  }
  if (!pending.IsEmpty()) SetHtmlStr(pending);
}

CString CTSHtmlEditCtrl::FileOfEntry(const CString& entry) { return CZylQorQQBaseFunction::ReplaceHtmlTag(entry); }

CString CTSHtmlEditCtrl::FileNameOf(const CString& path) {
  const std::string_view text(path.GetString(), static_cast<std::size_t>(path.GetLength()));
  // A separator byte may be the second byte of a character: walk the characters.
  std::size_t nameStart = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += win::GbkCharLength(text, pos))
    if (text[pos] == '\\' || text[pos] == '/') nameStart = pos + 1;
  return CString(text.substr(nameStart));
}

BOOL CTSHtmlEditCtrl::CheckFileName() const {
  std::vector<std::string> names;
  for (const CString& entry : GetAttachmentList()) {
    const CString name = FileNameOf(FileOfEntry(entry));
    std::string text(name.GetString(), static_cast<std::size_t>(name.GetLength()));
    const auto sameName = [&text](const std::string& seen) { return win::GbkEqualsIgnoreCase(text, seen); };
    if (std::any_of(names.begin(), names.end(), sameName)) return FALSE;
    names.push_back(std::move(text));
  }
  return TRUE;
}

void CTSHtmlEditCtrl::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kScanTimer) SendTypingNotice();
  CTicklonHtmlEditViewCtrl::OnTimer(nIDEvent);
}

void CTSHtmlEditCtrl::SendTypingNotice() {
  if (!IsHtmlChanged() || m_strPeer.IsEmpty()) return;
  CQQDisplayLock lock;
  CKivNetSession* session = lock.Session();
  const FRIEND_INFO* peer = session ? session->FindUser(m_strPeer, 0) : nullptr;
  if (peer && !peer->strNetAddress.IsEmpty()) session->userNowStatic(peer->strNetAddress, GetTypedCount());
}

void CTSHtmlEditCtrl::OnHtmlMenuAdd(CMenu& menu) {
  if (IsDlgMode() || m_strPeer.IsEmpty()) return;
  CQQDisplayLock lock;
  CKivNetSession* session = lock.Session();
  const FRIEND_INFO* peer = session ? session->FindUser(m_strPeer, 0) : nullptr;
  if (!peer) return;
  CString item;
  item.Format("%s%s%s", Word("对").GetString(), peer->strNickname.GetString(), Word("发送").GetString());
  menu.AppendMenu(MF_STRING, kCmdSendToPeer, item);
}

void CTSHtmlEditCtrl::OnCheckHtmlStr(int sending, CString& link) {
  if (sending) ListSentFile(link);
  if (m_strPeer.IsEmpty() || link.Find(kUserIdMarker) >= 0 || link.GetLength() < kUserIdPosition) return;
  CQQDisplayLock lock;
  CKivNetSession* session = lock.Session();
  if (!session || !session->FindUser(m_strPeer, 0)) return;
  CString tag;
  tag.Format("(UserID:%s)", m_strPeer.GetString());
  link.Insert(kUserIdPosition, tag);
}

void CTSHtmlEditCtrl::ListSentFile(const CString& link) {
  const CString path = FileLinkPath(link);
  if (path.IsEmpty() || m_strPeer.IsEmpty()) return;
  CQQDisplayLock lock;
  CKivNetSession* session = lock.Session();
  if (!session) return;
  if (m_strPeer == kAllListedUsers) {
    session->SendFileToListUsers(path);
  } else if (const FRIEND_INFO* peer = session->FindUser(m_strPeer, 0)) {
    session->AddSendFile(path, peer->strAccount);
  }
}
