// The numbered panels: each one's items and style, the main panel's item filter and its notice box.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/KestroSuperFrameWnd.h"
#include "road/KestroFunView.h"
#include "session/FunctionTrees.h"
#include "session/ZylWnd_TreeGroup.h"
#include "views/FrameLink.h"
#include "win/msgbox.h"
#include "win/textfield.h"
#include "windows/KestroNumberedPanel.h"
#include "windows/WindowKeys.h"
#include "zylfclng/ZylFCLng.h"

using namespace kestro;

namespace {

constexpr int kWndTypeOpenFund = 61;
constexpr int kNoticeRequest = 1004;
constexpr int kMostNotices = 64;  // a count beyond it is the control's fault: no more are read
constexpr char kPanelNoticeCaption[] = "提示信息";
constexpr int kFunctionBank = 1040;
constexpr int kFunctionAssist[] = {1003, 1005, 1010};
// Indexed by item position without a check, so the table needs an entry for each item the panel
// shows.
constexpr int kFunctionAppointment[] = {1080, 1080, 1081};

#pragma pack(push, 1)
// One record of the answer to 1004: a text at +8, NUL-terminated within the record when the control is sound.
struct tagTradeNotice {
  char reserved0[8];
  char szText[32772];
};
#pragma pack(pop)
// The size is passed to ReadAnswer as the record width and steps through the array, so it must
// stay 8 + 32772 bytes; the packing keeps padding out.
static_assert(sizeof(tagTradeNotice) == 32780);

// The styles, from the main panel's through the sub-panels'.
//                                   title, Esc, tree, 'A', letters, digits, '0', clears, every, flat, version, up/down
constexpr PanelStyle kMainStyle = {"选择", 0, kStockTree, 10, 11, 10, true, true, false, false, true, false};
// The values fill PanelStyle by position, with the column heading above as their key. A member
// added in the middle would shift the values after it in each of these styles.
constexpr PanelStyle Batch(const char* title, bool clears = true) {
  return {title, kWndTypeMainPanel, kStockTree, 9, 5, 10, false, clears, true, false, false, false};
}
constexpr PanelStyle Group(const char* title, bool flat = false) {
  // Differs from Batch in the 'A' column (10, not 9) and in leaving "every" off, and it lets the
  // caller choose "flat" where Batch lets it choose "clears".
  return {title, kWndTypeMainPanel, kStockTree, 10, 5, 10, false, true, false, flat, false, false};
}
constexpr PanelStyle kAssistStyle = {"辅助功能", kWndTypeMainPanel, kStockTree, 10, 0, 7,
                                     false,      true,              false,      false, false, true};
constexpr PanelStyle kOpenFundStyle = {"开放基金", kWndTypeMainPanel, kFundTree, 9, 5, 10,
                                       false,      true,              false,     false, true, false};
// Its Esc column holds kWndTypeOpenFund, where the other sub-panels hold the main panel's type.
constexpr PanelStyle kAppointmentStyle = {"基金预约委托", kWndTypeOpenFund, kFundTree, 10, 5, 10,
                                          false,          true,             false,     false, false, false};

// A null view counts as having no news window.
bool WithNews(const CKestro_FunView* view) { return view && view->GetNewsWndClass(); }


// Whether the host's settings and the session's login offer a main item.
bool MainItemShown(int code, const KestroSettings& settings, CZylWnd_TreeGroup& session) {
  const auto supports = [&](Support which) { return settings.m_Support[which] != 0; };
  // An item whose code has no case here is shown unconditionally, so a new item that depends on a
  // setting or a login right needs its own case.
  switch (code) {
    case 7:
    // Both conditions must hold: the host allows it and the login has the function open. Any
    // result of IsFunctionOpen other than 1 hides the item.
    case 8: return settings.m_bMarketOrder != 0 && session.IsFunctionOpen(kFunctionMarketOrder) == 1;
    case 13: return supports(kSupportYZZZ);
    case 14: return supports(kSupportOther);
    case 15: return supports(kSupportDZHPL);
    case 16: return supports(kSupportCLJY);
    case 17: return supports(kSupportJJ);
    case 18: return supports(kSupportRZRQ) && session.IsFunctionOpen(kFunctionMargin) == 1;
    case 22: return supports(kSupportDZPPL);
    case 23: return supports(kSupportZHT);
    case 24: return supports(kSupportZDYZHT);
    case 25: return supports(kSupportETF);
    default: return true;
  }
}

std::string PositionLabel(int position, const std::string& name) {
  char prefix[16];
  // Position 0 gives "1.", 8 gives "9.", 9 gives "0.", 10 gives "A." and 20 gives "K.". The
  // letters start at 10, the value in the 'A' column of kMainStyle.
  if (position < 9) std::snprintf(prefix, sizeof prefix, "%d.", position + 1);
  else if (position == 9) std::snprintf(prefix, sizeof prefix, "0.");
  else std::snprintf(prefix, sizeof prefix, "%c.", 'A' + (position - 10));
  return prefix + name;
}

}  // namespace

// ---- The main panel ------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWnd_MainFun, CKestro_NumberedPanel)

CZylWnd_MainFun::CZylWnd_MainFun() : CKestro_NumberedPanel(kMainStyle) {}

void CZylWnd_MainFun::ResetFromSession() {
  CKestro_NumberedPanel::ResetFromSession();
  // The item list depends on the session's rights, so it is built again whenever the panel is
  // reset.
  RebuildItems();
}

void CZylWnd_MainFun::RebuildItems() {
  // Cleared before the session is tested, so that a panel without a session keeps no items from an
  // earlier one.
  m_items.clear();
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  const KestroSettings& settings = CurrentSettings();
  // The catalogue's order becomes the order of the positions, and hidden items leave no gap: the
  // items after them move up and take their digit or letter.
  for (int code : Catalogue(WithNews(GetFunView())).Order())
    if (MainItemShown(code, settings, *session)) m_items.push_back(code);
}

std::string CZylWnd_MainFun::ItemWidthText(int index) const {
  // The name is looked up in the catalogue chosen the same way as in RebuildItems, which is where
  // the code came from.
  return Lng(Catalogue(WithNews(GetFunView())).ItemName(ItemCode(index)).c_str());
}

std::string CZylWnd_MainFun::ItemLabel(int index) const { return PositionLabel(index, ItemWidthText(index)); }

// The index is not checked here; it must be below the size of m_items.
int CZylWnd_MainFun::ItemCode(int index) const { return m_items[static_cast<std::size_t>(index)]; }

LRESULT CZylWnd_MainFun::OnPositionKey(int position, bool /*letter*/) {
  // A key past the last item is dropped here, so the base class is not asked to open an item that
  // does not exist. It is given false for digits and letters alike.
  if (!GetCurSession() || position >= ItemCount()) return 0;
  return CKestro_NumberedPanel::OnPositionKey(position, false);
}

// The pre-set orders are written and kept: the exit may still be refused.
void CZylWnd_MainFun::GoBack() {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  // The question about unsaved orders is asked only when WritePreOrders gives 0, and a refusal
  // leaves the panel open.
  if (session->WritePreOrders() == 0 && !session->GoOnWithUnsavedPreOrders()) return;
  // Posted rather than sent, so the close is handled after this method has returned.
  if (g_pKestroFrame) g_pKestroFrame->PostMessage(kMsgZylProcessor, kProcessorClose, 0);
}

LRESULT CZylWnd_MainFun::OnZylProcessor(UINT code, LPARAM lParam) {
  if (code == kProcessorAnswer) {
    // The high word of lParam carries the request number; answers to other requests return 0 here
    // and do not reach the base class.
    if (HIWORD(static_cast<DWORD>(lParam)) != kNoticeRequest) return 0;
    ShowNotice();
    // 1 is returned even when ShowNotice finds nothing to show.
    return 1;
  }
  if (code == kProcessorRepaintPanel) {
    // The message may come before the window exists or after it is gone.
    if (GetSafeHwnd()) Invalidate(TRUE);
    return 0;
  }
  return CKestro_NumberedPanel::OnZylProcessor(code, lParam);
}

void CZylWnd_MainFun::ShowNotice() {
  CKestro_FunView* view = GetFunView();
  if (!view) return;
  view->SetRequestStatus(1, kNoticeRequest, nullptr);
  tagTradeAnsHead head{};
  head.nSize = sizeof head;
  // The first call passes no buffer and a capacity of 0, and its result is used as the number of
  // records.
  const int count = view->ReadAnswer(0, 0, kNoticeRequest, 0, &head, sizeof(tagTradeNotice), nullptr, 0);
  if (count < 1 || win::FieldText(head.szCode) != tradectrl::kAnswerSucceeded) return;
  // 64 records of 32780 bytes come to about 2 MB, which is why they are held in a vector and not
  // on the stack.
  std::vector<tagTradeNotice> notices(static_cast<std::size_t>(std::min(count, kMostNotices)));
  const int most = static_cast<int>(notices.size());
  // The head was filled by the counting call, so it is zeroed and its size set again before the
  // second one.
  head = tagTradeAnsHead{};
  head.nSize = sizeof head;
  // The second call may report another number than the first. Clamping it to 0..most keeps the
  // loop inside the vector: a negative result reads none.
  const int read = std::clamp(
      view->ReadAnswer(0, 0, kNoticeRequest, 0, &head, sizeof(tagTradeNotice), notices.data(), most), 0, most);
  std::string text;
  for (int i = 0; i < read; ++i) {
    const tagTradeNotice& notice = notices[static_cast<std::size_t>(i)];
    // The append below reads up to a NUL, so an unterminated text would run past its record. One
    // such record drops the whole box, including the texts gathered before it.
    if (!std::memchr(notice.szText, 0, sizeof notice.szText)) return;  // a record the control did not finish
    text += notice.szText;
  }
  ::MessageBox(GetSafeHwnd(), text.c_str(), kPanelNoticeCaption, MB_OK);
}

// ---- The group panels ----------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CKestro_GroupPanel, CKestro_NumberedPanel)

CKestro_GroupPanel::CKestro_GroupPanel(int group, const PanelStyle& style)
    : CKestro_NumberedPanel(style), m_nGroup(group) {}

int CKestro_GroupPanel::ItemCount() const {
  const CatalogueGroup* group = Catalogue(false).Group(m_nGroup);
  // A group the catalogue lacks gives 0 items.
  return group ? group->Count() : 0;
}

std::string CKestro_GroupPanel::ItemLabel(int index) const {
  // The group is dereferenced unchecked, so the index must come from below ItemCount, which is 0
  // when there is no group. ItemCode rests on the same condition.
  const CatalogueGroup& group = *Catalogue(false).Group(m_nGroup);
  const std::string& name = group.names[static_cast<std::size_t>(index)];
  // Only names from a group of the standard name size go through Lng; the others are shown as the
  // catalogue has them.
  return group.nameSize == kCatalogueNameSize ? Lng(name.c_str()) : name;
}

int CKestro_GroupPanel::ItemCode(int index) const { return Catalogue(false).Group(m_nGroup)->CodeAt(index); }

// Defines the run-time class and the constructor together, so a panel needs just its group number
// and style here, besides its class declaration.
#define KESTRO_GROUP_PANEL(name, group, style)  \
  IMPLEMENT_DYNCREATE(name, CKestro_GroupPanel) \
  name::name() : CKestro_GroupPanel(group, style) {}

// The group numbers written as digits here also appear as cases in MainItemShown, so a change of
// one has to be matched there.
KESTRO_GROUP_PANEL(CZylWnd_SuperBathFun, 15, Batch("单账号批量"))
KESTRO_GROUP_PANEL(CZylWnd_SuperResourceFun, 16, Batch("策略委托"))
KESTRO_GROUP_PANEL(CZylWnd_SuperBathExFun, 22, Batch("多账号批量"))
KESTRO_GROUP_PANEL(CZylWnd_SysZHTFun, 23, Batch("系统组合通"))
KESTRO_GROUP_PANEL(CZylWnd_SelfZHTFun, 24, Batch("自设组合通"))
// The margin panel leaves the tree's selection: choosing the function selected there opens nothing.
KESTRO_GROUP_PANEL(CZylWnd_RZRQFun, kItemMargin, Batch("融资融券", false))
KESTRO_GROUP_PANEL(CZylWnd_HisFun, 12, Group("历史查询"))
KESTRO_GROUP_PANEL(CZylWnd_OtherFun, 14, Group("其它委托"))
KESTRO_GROUP_PANEL(CZylWnd_ETFFun, 25, Group("ETF 交易"))
KESTRO_GROUP_PANEL(CZylWnd_OpenFundFun, kItemFunds, kOpenFundStyle)
KESTRO_GROUP_PANEL(CZylWnd_AssistFun, kItemAssist, kAssistStyle)
KESTRO_GROUP_PANEL(CZylWnd_BankFun, 13, Group("银证转账", true))
KESTRO_GROUP_PANEL(CZylWnd_OpenFundYYWTFun, kFundReservationGroup, kAppointmentStyle)

#undef KESTRO_GROUP_PANEL

int CZylWnd_AssistFun::NeededFunction(int index) const { return kFunctionAssist[index]; }

// One function covers the whole panel, whichever item is chosen.
int CZylWnd_BankFun::NeededFunction(int /*index*/) const { return kFunctionBank; }

// Items 0 and 1 both need 1080 and item 2 needs 1081; an index of 3 would read past the table.
int CZylWnd_OpenFundYYWTFun::NeededFunction(int index) const { return kFunctionAppointment[index]; }
