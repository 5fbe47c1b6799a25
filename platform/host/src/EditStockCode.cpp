/*
 * An edit control that offers matching securities in a popup list under itself as the user types a
 * number. A typed character goes to the base edit first, then drops the last pick and refills the
 * list from the new text. While the list shows, the arrow keys, Enter and Esc work on it instead
 * of the edit. A pick is not read out of the list: the same search runs again on the unchanged
 * text and the line number indexes its result, so both searches must give the same order.
 */
#include "host/EditStockCode.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "vandcore/ZylVandData.h"
#include "win/textfield.h"
#include "win/window.h"
#include "zylfc/ZylResource.h"

namespace zylhost {
namespace {

constexpr int kListLineHeight = 16;
constexpr UINT kListId = 1;

struct Listed {
  std::string market;
  std::string code;
  std::string name;  // GBK
};

// The securities of "ZylVandData"'s code table whose number starts with typed, at most kMostListed.
std::vector<Listed> Matches(const std::string& typed) {
  std::vector<Listed> found;
  CZylResource* data = CZylDataChannelCtrl::GetResourceClass(vandcore::kZylVandDataName);
  if (!data || typed.empty()) return found;
  std::vector<char> block(vandcore::kCategoryBlockSize);
  // Asked without a block or a buffer, the module gives the row count, which sizes the rows for
  // the second call.
  const LONG count = data->ResourceData(vandcore::kVandDataCategoryRows, 0, 0, nullptr, 0, nullptr);
  if (count <= 0) return found;
  std::vector<vandcore::ZylCategoryRow> rows(static_cast<std::size_t>(count));
  const LONG filled = data->ResourceData(vandcore::kVandDataCategoryRows, 0, reinterpret_cast<LPARAM>(block.data()),
                                         reinterpret_cast<char*>(rows.data()), count, nullptr);
  for (LONG i = 0; i < filled && static_cast<int>(found.size()) < kMostListed; ++i) {
    // Built from the field's full width, so the number does not depend on a closing NUL. Typed
    // "600" lists 600000 but not 000600, as only the start is compared.
    const std::string number(rows[static_cast<std::size_t>(i)].szNumber, sizeof rows[0].szNumber);
    if (!number.starts_with(typed)) continue;
    const std::string market(rows[static_cast<std::size_t>(i)].szMarket, sizeof rows[0].szMarket);
    vandcore::ZylSecurityRecord record{};
    data->ResourceData(vandcore::kVandDataSecurityName, reinterpret_cast<WPARAM>(number.c_str()),
                       reinterpret_cast<LPARAM>(market.c_str()), reinterpret_cast<char*>(&record), sizeof record,
                       nullptr);
    found.push_back({market, number, win::FieldText(record.szName, sizeof record.szName)});
  }
  return found;
}

std::string TextOf(const CWnd& window) {
  // One byte more than the text for the NUL that GetWindowText writes; the resize to the copied
  // length then cuts it off. Six characters need a buffer of seven.
  std::string text(static_cast<std::size_t>(window.GetWindowTextLength()) + 1, '\0');
  text.resize(static_cast<std::size_t>(window.GetWindowText(text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylEditStockCode, CEdit)

LRESULT CZylEditStockCode::OnZylProcessor(UINT code, LPARAM param) {
  if (code == kStockCodeListOn) {
    m_listOn = param != 0;
    if (!m_listOn) CloseList();
    return 1;
  }
  // The answer points into the control itself: it must not outlive the control, and what it points
  // to is emptied by the next typed character.
  if (code == kPickedStock) return reinterpret_cast<LRESULT>(&m_picked);
  return CZylDataChannelCtrl::OnZylProcessor(code, param);
}

int CZylEditStockCode::GetListedCount() const {
  // A hidden list still holds its old lines, so it counts as 0 here; OnListKey relies on that to
  // leave the keys to the edit.
  return m_list.GetSafeHwnd() && m_list.IsWindowVisible() ? m_list.GetCount() : 0;
}

LRESULT CZylEditStockCode::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kPrepareForCode) {
        m_picked = {};
        CloseList();
        return 0;
      }
      if (LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_DBLCLK) {
        Pick(m_list.GetCurSel());
        return 0;
      }
      break;
    case WM_KEYDOWN:
      if (OnListKey(static_cast<int>(wParam))) return 0;
      break;
    case WM_CHAR: {
      // The key press was already used up by OnListKey, but its character still arrives. Going on
      // would empty the fresh pick and open the list again.
      if (wParam < ' ' && wParam != '\b') break;  // the Enter or Esc that went with a key of the list
      // The base edit must take the character first, as UpdateList searches by the window's text.
      const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
      m_picked = {};
      UpdateList();
      return result;
    }
    case WM_DESTROY:
      if (m_list.GetSafeHwnd()) m_list.DestroyWindow();
      break;
    default:
      break;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}

bool CZylEditStockCode::OnListKey(int key) {
  const int count = GetListedCount();
  if (count == 0) return false;
  const int line = m_list.GetCurSel();
  switch (key) {
    case VK_DOWN:
      m_list.SetCurSel(line + 1 < count ? line + 1 : count - 1);
      return true;
    case VK_UP:
      m_list.SetCurSel(line > 0 ? line - 1 : 0);
      return true;
    case VK_RETURN:
      Pick(line < 0 ? 0 : line);
      return true;
    case VK_ESCAPE:
      CloseList();
      return true;
    default:
      return false;
  }
}

void CZylEditStockCode::UpdateList() {
  const std::vector<Listed> matches = m_listOn ? Matches(TextOf(*this)) : std::vector<Listed>{};
  if (matches.empty()) {
    CloseList();
    return;
  }
  CRect below;
  GetWindowRect(&below);
  // The top takes the edit's lower edge before the bottom is moved. Three matches give 3 * 16 + 4
  // = 52 pixels of height.
  below.top = below.bottom;
  below.bottom = below.top + kListLineHeight * static_cast<int>(matches.size()) + 4;
  below.right = below.left + std::max(below.Width(), 160);
  if (!m_list.GetSafeHwnd())
    m_list.CreateEx(0, WC_LISTBOXA, "", WS_POPUP | WS_BORDER | LBS_NOTIFY, below, this, 0);
  // A popup window gets no control id when it is created, so it is set here; WindowProc knows the
  // list's double click by it.
  m_list.SetDlgCtrlID(kListId);
  m_list.MoveWindow(below, FALSE);
  m_list.ResetContent();
  for (const Listed& listed : matches) m_list.AddString((listed.code + " " + listed.name).c_str());
  m_list.SetCurSel(0);
  // Shown without activation, so that the focus stays in the edit and typing goes on.
  m_list.ShowWindow(SW_SHOWNOACTIVATE);
}

void CZylEditStockCode::CloseList() {
  if (m_list.GetSafeHwnd()) m_list.ShowWindow(SW_HIDE);
}

void CZylEditStockCode::Pick(int line) {
  // Searched before SetWindowText replaces the typed start with the whole code, which would change
  // what the line number means. A line out of range, such as -1 for no selection, only closes the
  // list.
  const std::vector<Listed> matches = Matches(TextOf(*this));
  CloseList();
  if (line < 0 || line >= static_cast<int>(matches.size())) return;
  const Listed& listed = matches[static_cast<std::size_t>(line)];
  m_picked = {};
  win::CopyToField(m_picked.szMarket, listed.market);
  win::CopyToField(m_picked.szCode, listed.code);
  win::CopyToField(m_picked.szName, listed.name);
  SetWindowText(listed.code.c_str());
  // The parent is told as if the edit had lost the focus, after the pick and the text are both in
  // place, so its handler can already ask for them.
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

bool RegisterEditStockCode(CZylResource& registrar) {
  if (CZylResource::GetZylWndRuntimeClassFromTemplate(kEditStockCodeTemplate)) return false;
  return registrar.RegistZylWndTemplate(kEditStockCodeTemplateId, 0, kEditStockCodeTemplate, "EDIT", "",
                                        RUNTIME_CLASS(CZylEditStockCode), 0) != FALSE;
}

}  // namespace zylhost
