/*
 * Edits user-defined combinations kept in a file named from the customer: the left list holds the
 * combinations, the right one the elements of the combination at the cursor. ResetFromSession
 * picks the owner, derives the file name, loads the records into m_image and gives them to the
 * left list. The right list is pointed into a left-list record, so it must be pointed anew
 * whenever those records change. Edits arrive as processor codes and are saved at once from the
 * left list's buffer, which also brings m_image up to date.
 */
#include "windows/ZylWndVip_SelfComb.h"

#include <cstring>

#include "ordwin/OrdwinRoad.h"
#include "session/ZylWnd_TreeGroup.h"
#include "win/msgbox.h"
#include "win/textfield.h"
#include "windows/WindowKeys.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"

using namespace kestro;

namespace {

constexpr char kCombTitle[] = "自定义组合通";
constexpr char kElemTitle[] = "自定义组合通成分股";
constexpr char kOpenFailed[] = "打开自定义组合通文件失败！";
constexpr char kSaveFailed[] = "保存自定义组合通文件失败！";
constexpr int kSelfCombPanelWndType = 58;
constexpr int kPanelFunction = 24;

constexpr int kSelfCombMargin = 1;
constexpr int kCombWidth = 275;
constexpr int kElemLeft = 279;
constexpr int kElemWidthLess = 260;

BYTE* RecordBytes(CZylList_SelfComb& list, int index) { return list.GetItemData(index); }

}  // namespace

IMPLEMENT_DYNCREATE(CZylWndVip_SelfComb, CKestro_HostedWnd)

BEGIN_MESSAGE_MAP(CZylWndVip_SelfComb, CKestro_HostedWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_WINDOWPOSCHANGED()
ON_MESSAGE(ordwin::kProcessorMessage, &CZylWndVip_SelfComb::OnProcessorMessage)
END_MESSAGE_MAP()

CZylWndVip_SelfComb::CZylWndVip_SelfComb() = default;
CZylWndVip_SelfComb::~CZylWndVip_SelfComb() = default;

int CZylWndVip_SelfComb::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_HostedWnd::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterEscAccelerator();
  m_combs.Create(kCombTitle, this, kCombListId, CRect(0, 0, kCombWidth, 100));
  m_elems.Create(kElemTitle, this, kElemListId, CRect(kElemLeft, 0, kElemLeft + kCombWidth, 100));
  ApplySettings();
  return 0;
}

// Writes m_image as last filled, not the list's buffer, then takes the element list off the record
// memory before the child windows are destroyed.
void CZylWndVip_SelfComb::OnDestroy() {
  if (m_bHasImage) Save(false);
  m_elems.OnSetSelfCombElem(nullptr, 0);
  CKestro_HostedWnd::OnDestroy();
}

void CZylWndVip_SelfComb::ResetFromSession() {
  m_bShown = false;
  m_nShown = -1;
  m_bHasOwner = false;
  m_strFile.clear();
  if (CZylWnd_TreeGroup* session = GetCurSession()) {
    session->m_csHolders.Lock();
    // A credit account is used only when there is no other: the first non-credit holder wins, and
    // holder 0 is the fallback.
    const tagAns_Fun1020_Ext* owner = session->m_nHolderCount > 0 ? &session->m_pHolders[0] : nullptr;
    for (int i = 0; i < session->m_nHolderCount; ++i) {
      if (session->m_pHolders[i].cAccountKind == kCreditAccount) continue;
      owner = &session->m_pHolders[i];
      break;
    }
    // Still under the lock, because owner points into the session's array.
    if (owner) {
      m_combs.SetAccount(*owner);
      m_bHasOwner = true;
    }
    session->m_csHolders.Unlock();
  }
  if (m_bHasOwner) {
    const std::string customer = win::FieldText(m_combs.GetAccount().szCustomer);
    const LPCSTR folder = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData);
    m_strFile = selfcomb::FileName(folder ? folder : "", customer).value_or("");
  }
  Load();
  // Detached before SetListData replaces the records the element list may still point into.
  m_elems.OnSetSelfCombElem(nullptr, 0);
  m_combs.SetListData(m_image.empty() ? nullptr : m_image.data(), static_cast<int>(m_image.size()));
  PointElements(m_combs.GetCursorRecord());
}

void CZylWndVip_SelfComb::Load() {
  m_image.clear();
  m_bHasImage = false;
  if (m_strFile.empty()) {
    AfxMessageBox(kOpenFailed);
    return;
  }
  std::optional<std::vector<tagSelfCombRecord>> loaded = selfcomb::Load(m_strFile);
  m_bHasImage = true;
  if (!loaded) {
    AfxMessageBox(kOpenFailed);
    return;
  }
  m_image = std::move(*loaded);
}

void CZylWndVip_SelfComb::Save(bool fromList) {
  // After an edit the left list's buffer is newer than m_image, so the image is resized to the
  // list's count and refilled from it. The call from OnDestroy writes the image as it stands.
  if (fromList) {
    const int count = m_combs.GetItemCount();
    m_image.resize(static_cast<std::size_t>(count));
    if (count > 0) std::memcpy(m_image.data(), m_combs.GetDataBuffer(), m_image.size() * sizeof(tagSelfCombRecord));
  }
  if (m_strFile.empty() || !selfcomb::Save(m_strFile, m_image.data(), static_cast<int>(m_image.size())))
    AfxMessageBox(kSaveFailed);
}

void CZylWndVip_SelfComb::PointElements(int index) {
  BYTE* record = index >= 0 ? RecordBytes(m_combs, index) : nullptr;
  m_nShown = record ? index : -1;
  m_bShown = record != nullptr;
  if (!record) {
    m_elems.OnSetSelfCombElem(nullptr, 0);
    return;
  }
  // The elements sit inside the combination's record, so the right list shows that memory directly
  // and its edits land in what Save copies.
  m_elems.SetListDataPointer(record + ordwin::kSelfCombElemOffset, ordwin::SelfCombElemCount(record));
  m_elems.Invalidate();
}

void CZylWndVip_SelfComb::ShowElements() {
  // With no cursor the last combination is taken: -1 and three combinations give index 2, and an
  // empty list gives -1, which clears the elements.
  const int cursor = m_combs.GetCursorRecord();
  PointElements(cursor >= 0 ? cursor : m_combs.GetItemCount() - 1);
}

void CZylWndVip_SelfComb::ChangeMemberCount(int change) {
  BYTE* record = RecordBytes(m_combs, m_combs.GetCursorRecord());
  if (!record) return;
  int count = 0;
  // Copied with memcpy, since the count sits at a byte offset in a raw record and may be unaligned
  // for an int.
  std::memcpy(&count, record + ordwin::kSelfCombCountOffset, sizeof count);
  count += change;
  std::memcpy(record + ordwin::kSelfCombCountOffset, &count, sizeof count);
}

LRESULT CZylWndVip_SelfComb::OnZylProcessor(UINT code, LPARAM param) {
  switch (static_cast<int>(code)) {
    case kProcessorViewSettings:
      ApplySettings();
      return 1;
    case kProcessorEscBack:
      if (CZylWnd_TreeGroup* session = GetCurSession()) {
        session->m_nNextWndType = kSelfCombPanelWndType;
        SelectFunction(*session, kPanelFunction);
      }
      return 1;
    case ordwin::kProcessorElemAdded:
    case ordwin::kProcessorElemRemoved:
      // The count in the record must change before Save and ShowElements, which both use the
      // record: adding an element to four makes it five in the file and on screen.
      ChangeMemberCount(static_cast<int>(code) == ordwin::kProcessorElemAdded ? 1 : -1);
      [[fallthrough]];
    case ordwin::kProcessorCombAdded:
    case ordwin::kProcessorCombDeleted:
    case ordwin::kProcessorCombRenamed:
    case ordwin::kProcessorElemChanged:
      Save(true);
      ShowElements();
      return 1;
    case ordwin::kProcessorCombCursor:
      // A cursor move changes no data, so nothing is saved.
      PointElements(m_combs.GetItemCount() > 0 ? m_combs.GetCursorRecord() : -1);
      return 1;
    default:
      return CKestro_HostedWnd::OnZylProcessor(code, param);
  }
}

LRESULT CZylWndVip_SelfComb::OnProcessorMessage(WPARAM wParam, LPARAM lParam) {
  return OnZylProcessor(static_cast<UINT>(wParam), lParam);
}

BOOL CZylWndVip_SelfComb::PreTranslateMessage(MSG* pMsg) {
  // Compared on each message that comes through here, which catches a cursor move that wasn't
  // reported by a processor code.
  const int cursor = m_combs.GetSafeHwnd() ? m_combs.GetCursorRecord() : -1;
  if (cursor != ShownComb()) PointElements(cursor);
  return CKestro_HostedWnd::PreTranslateMessage(pMsg);
}

BackPath CZylWndVip_SelfComb::GetBackPath(int /*function*/, bool /*esc*/) const {
  return {kSelfCombPanelWndType, kPanelFunction};
}

void CZylWndVip_SelfComb::ApplySettings() {
  ApplyAppearance(m_combs);
  ApplyAppearance(m_elems);
}

void CZylWndVip_SelfComb::OnWindowPosChanged(WINDOWPOS* pos) {
  CKestro_HostedWnd::OnWindowPosChanged(pos);
  CRect client;
  GetClientRect(&client);
  // Position messages can arrive before OnCreate has made the lists.
  if (!m_combs.GetSafeHwnd()) return;
  m_combs.MoveWindow(client.left + kSelfCombMargin, client.top + kSelfCombMargin, kCombWidth,
                     client.Height() - 2 * kSelfCombMargin);
  m_elems.MoveWindow(client.left + kElemLeft, client.top + kSelfCombMargin, client.Width() - kElemWidthLess,
                     client.Height() - 2 * kSelfCombMargin);
}

void CZylWndVip_SelfComb::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  FillFrameColour(pDC, client);
}
