/*
 * Runs the dialog from one table of categories, whose index is at once the list row and the way to
 * a page id and a title. Opening copies the stored record into the edit copy, then builds the
 * title strip, the list and the pages. OK collects the pages' answers: a refusal keeps the dialog
 * open, no change closes it, and a change sends the notice, saves through the session and then
 * settles both records. That order matters, because settling clears the passwords that the save
 * needs.
 */
#include "dialogs/ModMyInfoDlg.h"

#include <algorithm>
#include <iterator>

#include "ticklon/RelayPacket.h"
#include "core/TextGroups.h"
#include "core/ZylQorQQResource.h"
#include "dialogs/ModMyInfoTemplates.h"
#include "panel/KivCtrlView.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "ticklon/TransmitPacket.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/textfield.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngDialogs;
using murmelo::kLngWords;

namespace {

// The categories of the list, in list order: the page, its list entry and its title.
struct Category {
  // Also given to GetLngText together with the entry and the title, so one id serves for the page
  // and for its texts.
  UINT pageId;
  const char* entry;
  const char* title;
};
// The first row is the page shown on opening. A new row also needs a case in CreatePage, which
// otherwise answers null for its id.
constexpr Category kCategories[] = {
    {CModMyInfoBasePage::kTemplateId, " 基本资料", "  基本资料修改　（公开信息）"},
    {CModMyInfoContactPage::kTemplateId, " 联系方法", "  联系方法修改"},
    {CModMyInfoPasswordPage::kTemplateId, " 密码设置", "  密码设置"},
    {CModMyInfoPage7::kTemplateId, " 历史记录", " 清除冗余的历史消息"},
};
constexpr int kCategoryCount = static_cast<int>(std::size(kCategories));

// The way back from page id to list row: the password page gives 2, and an unknown id gives -1,
// which as a list selection means none.
int CategoryOfPage(UINT pageId) {
  for (int i = 0; i < kCategoryCount; ++i)
    if (kCategories[i].pageId == pageId) return i;
  return -1;
}

constexpr char kTitleFontName[] = "MS Sans Serif";
// A negative height asks for characters 12 units high, not counting the internal leading; a
// positive one would mean the whole cell.
constexpr int kTitleFontHeight = -12;
constexpr char kInvestmentServiceUrlFormat[] = "%s/VORADazIzudado/TzglService.asmx";
constexpr char kSavedText[] = "个人信息修改成功";

// Offset and width are not checked here, so the two together must stay within the payload.
void WriteField(profile_notice::Payload& payload, std::size_t offset, std::size_t width, const CString& text) {
  win::CopyToField(reinterpret_cast<char*>(payload.data() + offset), width, text.GetString());
}

}  // namespace

profile_notice::Payload profile_notice::Build(const CString& userId, const CString& name, const CString& mobile) {
  // The braces zero the whole payload, so bytes that no text fills go out as zeros and not as
  // leftover memory.
  Payload payload{};
  WriteField(payload, kUserIdOffset, kUserIdWidth, userId);
  WriteField(payload, kNameOffset, kNameWidth, name);
  WriteField(payload, kMobileOffset, kMobileWidth, mobile);
  return payload;
}

BEGIN_MESSAGE_MAP(CModMyInfoDlg, TStackedDialog)
ON_LBN_SELCHANGE(CModMyInfoDlg::kCategoryListId, &CModMyInfoDlg::OnSelchangeCategory)
END_MESSAGE_MAP()

CModMyInfoDlg::CModMyInfoDlg(CKivNetSession& session, CWnd* pParent)
    : TStackedDialog(kPlaceholderId, kTemplateId, pParent), m_session(session) {
  murmelo::RegisterModMyInfoTemplatesOnce();
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

BOOL CModMyInfoDlg::OnInitDialog() {
  TStackedDialog::OnInitDialog();
  // Must happen before the pages write anything: they put only differing fields into the edit
  // copy, so the rest must already hold the stored values.
  m_session.m_myEdit = m_session.m_myInfo;

  m_titleFont.CreateFont(kTitleFontHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, kTitleFontName);
  m_titleStrip.SubclassDlgItem(kTitleStripId, this);
  m_titleStrip.SetTextColor(kTitleTextColour);
  m_titleStrip.SetBkColor(kTitleBackColour);
  // The control uses the font without owning it, which is why the font is a member and lives as
  // long as the strip.
  m_titleStrip.SetFont(&m_titleFont);
  ShowTitle(0);

  m_categories.SubclassDlgItem(kCategoryListId, this);
  for (const Category& category : kCategories) {
    const int row = m_categories.AddString(GetLngText(kLngDialogs, category.pageId, category.entry));
    m_categories.SetItemHeight(row, kCategoryItemHeight);
  }
  for (const Category& category : kCategories) AddPage(category.pageId);
  CZylResource::IgnoreWindowTrack(1);
  SetPage(kCategories[0].pageId);
  return TRUE;
}

TStackedPage* CModMyInfoDlg::CreatePage(UINT pageId) {
  switch (pageId) {
    case CModMyInfoBasePage::kTemplateId: return new CModMyInfoBasePage(m_session);
    case CModMyInfoContactPage::kTemplateId: return new CModMyInfoContactPage(m_session);
    case CModMyInfoPasswordPage::kTemplateId: return new CModMyInfoPasswordPage(m_session);
    case CModMyInfoPage7::kTemplateId: return new CModMyInfoPage7(m_session);
    default: return nullptr;
  }
}

void CModMyInfoDlg::OnPageChanged(UINT pageId, BOOL activated) {
  // Only the page being shown moves the selection. Setting it from code sends no LBN_SELCHANGE, so
  // this does not call OnSelchangeCategory in turn.
  if (activated) m_categories.SetCurSel(CategoryOfPage(pageId));
}

void CModMyInfoDlg::OnSelchangeCategory() {
  const int category = m_categories.GetCurSel();
  CZylResource::IgnoreWindowTrack(1);
  // With nothing selected GetCurSel gives -1: the page then stays, and the title falls back to the
  // first category's.
  if (category >= 0 && category < kCategoryCount) {
    SetPage(kCategories[category].pageId);
    ShowTitle(category);
  } else {
    ShowTitle(0);
  }
}

// The index is not checked; callers pass 0 or a row they have already tested.
void CModMyInfoDlg::ShowTitle(int category) {
  const Category& shown = kCategories[category];
  m_titleStrip.SetWindowText(GetLngText(kLngWords, shown.pageId, shown.title));
}

template <typename Page>
Page* CModMyInfoDlg::PageMade(UINT pageId) {
  // Null when the page has no entry or has not been made, and such a page has nothing to apply.
  // The cast is unchecked, so Page must be the class that CreatePage makes for this id.
  TStackedPageHelper* entry = GetPage(pageId);
  return entry ? static_cast<Page*>(entry->GetPage()) : nullptr;
}

// The two pages that can refuse come first. The profile page never refuses, but it may copy a
// picture file, so it runs only after the others have accepted. The history page has nothing to
// apply.
int CModMyInfoDlg::ApplyPages() {
  int changed = 0;
  if (auto* contact = PageMade<CModMyInfoContactPage>(CModMyInfoContactPage::kTemplateId)) {
    changed = contact->ApplyToUser();
    if (changed < 0) return -1;
  }
  if (auto* password = PageMade<CModMyInfoPasswordPage>(CModMyInfoPasswordPage::kTemplateId)) {
    const int result = password->ApplyToUser();
    if (result < 0) return -1;
    // An earlier 1 is kept: contact 1 and password 0 remain 1.
    if (!changed) changed = result;
  }
  if (auto* base = PageMade<CModMyInfoBasePage>(CModMyInfoBasePage::kTemplateId))
    if (base->ApplyToUser()) changed = 1;
  return changed;
}

void CModMyInfoDlg::OnOK() {
  const int changed = ApplyPages();
  if (changed < 0) return;
  // Nothing differs from the stored record, so the dialog closes without a request.
  if (changed == 0) {
    EndDialog(IDOK);
    return;
  }
  SendProfileNotice();
  const bool saved = m_session.ModSelfUserInfo() != 0;
  // Has to follow the save, which still needs both passwords, and runs on failure too. The
  // controls keep the user's input then, so another OK can collect it again.
  SettleRecords(saved);
  if (!saved) return;
  CZylDataChannelCtrl::ShowSystemMessageInfo(GetLngText(kLngWords, 0, kSavedText));
  EndDialog(IDOK);
}

// The network's threads read the stored record under the display lock, so it changes only under the lock.
void CModMyInfoDlg::SettleRecords(bool saved) {
  CQQDisplayLock lock;
  // Both passwords are emptied before the records are copied, so neither direction of the copy can
  // bring one back.
  m_session.m_myInfo.strPassword.Empty();
  m_session.m_myEdit.strPassword.Empty();
  if (saved)
    m_session.m_myInfo = m_session.m_myEdit;
  else
    m_session.m_myEdit = m_session.m_myInfo;
}

// The investment-management service keeps the mobile number too; its answer reaches the panel, which ignores
// it, so the notice goes whatever the server then says.
void CModMyInfoDlg::SendProfileNotice() const {
  const DIRode& edit = m_session.m_myEdit;
  // The edit copy holds the stored number when the user left it alone, so the notice goes with any
  // change, not just with a new number.
  if (edit.strMobileTel.IsEmpty() || m_session.m_strTzglBase.IsEmpty()) return;
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  CKivCtrlView* panel = resource ? resource->GetQQDisplay(1) : nullptr;
  if (!panel) return;
  // The total covers header and payload; the same figure sizes the packet and the message, and the
  // payload is copied in right behind the header.
  constexpr int kTotal = kTransmitHeaderSize + static_cast<int>(profile_notice::kSize);
  const profile_notice::Payload payload =
      profile_notice::Build(m_session.m_myInfo.strUserID, m_session.m_myInfo.strName, edit.strMobileTel);
  BYTE* packet = MakeTransmitPacket(kCmdModifyUser, kTotal, 0);
  std::copy(payload.begin(), payload.end(), packet + kTransmitHeaderSize);
  CString address;
  address.Format(kInvestmentServiceUrlFormat, m_session.m_strTzglBase.GetString());
  CZylQorQQBaseFunction::SendCopyDataMsg(packet, kTotal, panel->GetSafeHwnd(),
                                         static_cast<int>(ServiceType::InvestmentManagement), address);
}
