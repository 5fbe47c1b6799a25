/*
 * Turns a downloaded index file into the rows on show and a selected row into an article request.
 * LoadNewsIndex keeps the category's base address and the rows; OnChangedSelectItem later joins
 * that address and the row's path and passes the result to the HTML view of the same news view.
 * The list base reads m_rows directly, so the column offsets must follow TyrnListRow.
 */
#include "list/ZylTyrnListWnd.h"

#include <array>

#include "core/NewsmereModule.h"
#include "html/KivHtmlViewCtrl_Tyrnex.h"
#include "views/ZylTyrnBaseView.h"
#include "win/textfield.h"
#include "zylfclng/ZylFCLng.h"

using newsmere::TyrnListRow;

namespace {

constexpr int kKindRowNumber = 111;
constexpr int kKindText = 99;

// offset and size locate a column's text inside a TyrnListRow; the row number has no field there,
// so both are 0.
struct Column {
  const char* title;
  int kind;
  int offset;
  int size;
  int width;
};
constexpr std::array<Column, 3> kColumns = {{
    {"序号", kKindRowNumber, 0, 0, 38},
    {"新闻标题", kKindText, offsetof(TyrnListRow, szTitle), sizeof(TyrnListRow::szTitle), 294},
    {"发布时间", kKindText, offsetof(TyrnListRow, szTime), sizeof(TyrnListRow::szTime), 150},
}};

}  // namespace

IMPLEMENT_DYNCREATE(CZylTyrnListWnd, CZylSelectList)

BEGIN_MESSAGE_MAP(CZylTyrnListWnd, CZylSelectList)
ON_WM_CREATE()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CZylTyrnListWnd::CZylTyrnListWnd() = default;
CZylTyrnListWnd::~CZylTyrnListWnd() = default;

int CZylTyrnListWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylSelectList::OnCreate(lpCreateStruct) == -1) return -1;
  std::array<ZylLISTCTRL_HEAD, kColumns.size()> heads{};
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    const Column& column = kColumns[i];
    heads[i].nKind = column.kind;
    heads[i].bColumn = static_cast<BYTE>(i);
    heads[i].nOffset = column.offset;
    heads[i].nSize = column.size;
    heads[i].nWidth = column.width;
    win::CopyToField(heads[i].szTitle, GetLngText(kTitleTextGroup, 0, column.title).GetString());
  }
  SetHeadDef(heads.data(), static_cast<int>(heads.size()), sizeof(TyrnListRow));
  EnableSort(TRUE);
  ModifyStyle(WS_BORDER, 0);
  Invalidate();
  return 0;
}

// The old rows go as the new ones come, in one hand-over: the list base lays itself out once.  Nothing reads
// the rows between their making and the hand-over (the list base shows m_rows in place).
void CZylTyrnListWnd::LoadNewsIndex(LPCSTR localFile, LPCSTR baseAddress) {
  std::optional<std::vector<newsmere::TyrnIndexItem>> items;
  if (localFile && *localFile && baseAddress && *baseAddress) {
    m_strBaseAddress = baseAddress;
    items = newsmere::ReadNewsIndexFile(localFile);
  }
  // The base address may already be the new one here, while m_rows keeps its earlier rows, which
  // the next MakeListRows can write over.
  if (!items) {
    SetListData(nullptr, 0);
    return;
  }
  m_items = std::move(*items);
  // Resizing m_rows can move its memory, which leaves the list with an old pointer until
  // SetListDataPointer hands over the new one.
  newsmere::MakeListRows(m_items, m_rows);
  SetListDataPointer(m_rows.data(), static_cast<int>(m_rows.size()));
}

void CZylTyrnListWnd::OnChangedSelectItem(int oldLine, int newLine) {
  CZylSelectList::OnChangedSelectItem(oldLine, newLine);
  // A line on show need not have its record's number once the list is sorted, so the line is
  // mapped to its record first.
  const BYTE* row = GetItemData(GetDataBufferRecord(newLine));
  if (!row) return;
  CZylTyrnBaseView* view = CZylTyrnBaseView::Containing(*this);
  CKivHtmlViewCtrl_Tyrnex* html = view ? view->GetHtmlView() : nullptr;
  if (!html) return;
  const CString path(win::FieldText(reinterpret_cast<const TyrnListRow*>(row)->szPath, sizeof(TyrnListRow::szPath))
                         .c_str());
  // The two parts are joined with no separator added: "base/" and "x.htm" give "base/x.htm".
  html->OpenUrl(m_strBaseAddress + path, kOpener);
}

int CZylTyrnListWnd::OnZylProcessor(int code, LPARAM value) {
  if (code != newsmere::kCodeListFocus) return CZylSelectList::OnZylProcessor(code, value);
  SetFocus();
  return 1;
}

// Handled here with an empty body, so the double click does not reach the base class.
void CZylTyrnListWnd::OnLButtonDblClk(UINT, CPoint) {}
