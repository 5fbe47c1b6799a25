/*
 * Draws a child window with a caption bar and a grid of function tiles, and turns a click on a
 * tile into a command. Functions are kept sorted by position beside a list of icons, and the same
 * index must mean the same function in both. A click only sends WM_COMMAND to the parent; the
 * function's view is opened when OnZylProcessor receives that command. The position opened last is
 * then framed in the grid and saved by function name. ReadAppStudioSaveSet must run before
 * SaveAppStudioSaveSet, as it names the file, and after the functions are added, as it looks the
 * saved name up among them.
 */
#include "zylfc/ZylAppStudioBox.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "CallerTexts.h"
#include "win/bitmap.h"
#include "win/path.h"

namespace {

constexpr int kCaptionHeight = 24;
constexpr int kTileWidth = 96;
constexpr int kTileHeight = 84;
constexpr int kTileMargin = 12;
constexpr int kFunctionIconSize = 48;
constexpr int kIconTop = 6;  // within the tile
constexpr COLORREF kCaptionColour = RGB(30, 74, 140);
constexpr COLORREF kCaptionTextColour = RGB(255, 255, 255);
constexpr COLORREF kBoxColour = RGB(255, 255, 255);
constexpr COLORREF kBorderColour = RGB(120, 144, 184);
constexpr COLORREF kTileTextColour = RGB(0, 0, 0);
constexpr COLORREF kIconFrameColour = RGB(128, 128, 128);
constexpr COLORREF kLastFunctionColour = RGB(255, 160, 0);

// The saved set: the name of the function last opened, NUL-terminated.
constexpr int kSavedLastFunctionId = 1;
constexpr char kSaveSetKind[] = "设置文件";

// The picture files a function's icon may be in, tried in this order.
constexpr std::array<const char*, 2> kIconExtensions{".bmp", ".png"};

using zylfc::Text;

// Looks at no more than the first two characters: "D:\icons" and "\icons" pass and are used as
// they stand, "icons" does not.
bool IsAbsoluteWindowsPath(const std::string& path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

// The folder of the host program's file (without its last separator).
std::string HostProgramFolder() {
  const std::string program = static_cast<LPCSTR>(CZylDataChannelCtrl::GetHostProgramPath());
  const std::size_t separator = program.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : program.substr(0, separator);
}

}  // namespace

// A function's icon; the bitmap is deleted with it.
struct CZylAppStudioBox::Icon {
  CBitmap bitmap;
};

IMPLEMENT_DYNAMIC(CZylAppStudioBox, CWnd)

BEGIN_MESSAGE_MAP(CZylAppStudioBox, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CZylAppStudioBox::CZylAppStudioBox() {
  // Registers the member buffer by address. ReadAppStudioSaveSet takes the name from this buffer
  // after the read, and SaveAppStudioSaveSet fills it before the write.
  RegisterSaveData(kSavedLastFunctionId, m_szSavedLastFunction.data(), static_cast<int>(m_szSavedLastFunction.size()),
                   1, 0);
}

// Defaulted here rather than in the class, because destroying the icon pointers needs the complete
// Icon type.
CZylAppStudioBox::~CZylAppStudioBox() = default;

// The window is created without WS_VISIBLE, so it has to be shown separately. A negative id
// becomes control id 0.
BOOL CZylAppStudioBox::Create(LPCSTR caption, CWnd* parent, int id, CRuntimeClass*, CRuntimeClass*, const RECT& rect,
                              int) {
  if (!parent || !parent->GetSafeHwnd()) return FALSE;
  const UINT controlId = id < 0 ? 0 : static_cast<UINT>(id);
  return CreateEx(0, nullptr, caption ? caption : "", WS_CHILD | WS_CLIPSIBLINGS, rect, parent, controlId);
}

// The position is the key: adding at a taken position replaces that function and its icon. A
// position out of range, an empty function name or a kind other than the two known ones is
// refused.
BOOL CZylAppStudioBox::AddStudioFunction(int kind, int position, LPCSTR caption, LPCSTR text1, LPCSTR text2,
                                         LPCSTR functionName, int flag) {
  if (position < 0 || position >= kZylStudioMaxFunctions || !functionName || !*functionName) return FALSE;
  if (kind != kZylStudioKindFunction && kind != kZylStudioKindMessaging) return FALSE;
  Function function{kind, position, Text(caption), functionName, Text(text1), Text(text2), flag};
  // Finds the first function at or after the position, which keeps the list sorted: with positions
  // 1 and 4 present, 3 gets index 1 and 4 moves to index 2.
  auto place = std::ranges::lower_bound(m_functions, position, {}, &Function::position);
  // Kept as a number because the insertion below may invalidate the iterator.
  const std::size_t index = static_cast<std::size_t>(place - m_functions.begin());
  if (place != m_functions.end() && place->position == position) {
    *place = std::move(function);
    m_icons[index] = LoadFunctionIcon(m_functions[index]);
  } else {
    m_functions.insert(place, std::move(function));
    // Inserted at the same index as the function, so the later icons shift together with their
    // functions.
    m_icons.insert(m_icons.begin() + static_cast<std::ptrdiff_t>(index), LoadFunctionIcon(m_functions[index]));
  }
  // Functions may be added before the window exists; there is nothing to repaint then.
  if (GetSafeHwnd()) Invalidate();
  return TRUE;
}

// Reloads the icons of the functions already present; those added later load theirs from the same
// folder, so the two calls may come in either order. An empty folder removes the icons.
void CZylAppStudioBox::AddAppStudioBitmaps(LPCSTR folder) {
  m_iconFolder = Text(folder);
  if (!m_iconFolder.empty() && !IsAbsoluteWindowsPath(m_iconFolder))
    m_iconFolder = HostProgramFolder() + "\\" + m_iconFolder;
  for (std::size_t i = 0; i < m_functions.size(); ++i) m_icons[i] = LoadFunctionIcon(m_functions[i]);
  if (GetSafeHwnd()) Invalidate();
}

// With folder "D:\icons" and function name "abc" it tries D:\icons\abc.bmp, then D:\icons\abc.png.
// Loading at 48 by 48 lets PaintTile copy the bitmap without scaling. A null result makes
// PaintTile draw an empty frame.
std::unique_ptr<CZylAppStudioBox::Icon> CZylAppStudioBox::LoadFunctionIcon(const Function& function) const {
  // A name from outside the box's folder (a separator, "..") never reaches the file system.
  if (m_iconFolder.empty() || !win::IsPlainFileName(function.functionName)) return nullptr;
  for (const char* extension : kIconExtensions) {
    const std::string path = m_iconFolder + "\\" + function.functionName + extension;
    auto bitmap = static_cast<HBITMAP>(
        ::LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, kFunctionIconSize, kFunctionIconSize, LR_LOADFROMFILE));
    if (!bitmap) continue;
    auto icon = std::make_unique<Icon>();
    // Attaching hands the handle to the CBitmap, which deletes it along with the icon.
    icon->bitmap.Attach(bitmap);
    return icon;
  }
  return nullptr;
}

BOOL CZylAppStudioBox::ReadAppStudioSaveSet(LPCSTR fileName) {
  const std::string folder = CZylDataChannelCtrl::GetUserDocumentPath();
  if (folder.empty() || !fileName || !win::IsPlainFileName(fileName)) return FALSE;
  SetSaveDataFileName((folder + "\\" + fileName).c_str(), kSaveSetKind);
  // Set before the read, so that SaveAppStudioSaveSet can write to this name even when the read
  // fails.
  m_bSaveSetNamed = true;
  if (!ReadRegistSaveData()) return FALSE;
  // The bytes come from a file and may fill the buffer, so the end is forced before they are read
  // as a string.
  m_szSavedLastFunction.back() = '\0';
  const auto found = std::ranges::find(m_functions, std::string(m_szSavedLastFunction.data()), &Function::functionName);
  // A saved name that no function has gives -1, which matches no tile since positions start at 0.
  m_nLastFunction = found == m_functions.end() ? -1 : found->position;
  if (GetSafeHwnd()) Invalidate();
  return TRUE;
}

BOOL CZylAppStudioBox::SaveAppStudioSaveSet() {
  if (!m_bSaveSetNamed) return FALSE;
  // Clearing the whole buffer leaves no tail of a longer earlier name, and copying at most size -
  // 1 characters keeps the last byte NUL. With no last function an empty name is saved.
  m_szSavedLastFunction.fill('\0');
  if (const Function* last = FindFunction(m_nLastFunction))
    std::strncpy(m_szSavedLastFunction.data(), last->functionName.c_str(), m_szSavedLastFunction.size() - 1);
  return SaveRegistSaveData();
}

// Returns 1 when the command opened a function and 0 otherwise. The command number is
// kZylStudioFunctionCommand plus the position. The command and parameter are remembered even when
// no function matches.
LRESULT CZylAppStudioBox::OnZylProcessor(UINT command, LPARAM param) {
  m_nLastCommand = command;
  m_lastParam = param;
  if (command < kZylStudioFunctionCommand) return 0;
  const Function* function = FindFunction(static_cast<int>(command - kZylStudioFunctionCommand));
  if (!function) return 0;
  m_nLastFunction = function->position;
  SetDocumentModify(TRUE);
  if (GetSafeHwnd()) Invalidate();
  // Comes last, so the new position is already in place while the view is being activated.
  CZylDataChannelCtrl::ActiveZylView(function->functionName.c_str(), 1);
  return 1;
}

// The pointer goes into m_functions and is good only until the next AddStudioFunction.
const CZylAppStudioBox::Function* CZylAppStudioBox::FindFunction(int position) const {
  auto found = std::ranges::find(m_functions, position, &Function::position);
  return found == m_functions.end() ? nullptr : &*found;
}

CRect CZylAppStudioBox::TileRect(std::size_t index) const {
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  // At least one column, so a narrow or missing window never causes a division by zero. At client
  // width 340, (340 - 12) / 108 gives 3 columns; index 4 is then column 1, row 1, with left 120
  // and top 132.
  const int columns = std::max(1, (client.Width() - kTileMargin) / (kTileWidth + kTileMargin));
  const int column = static_cast<int>(index) % columns;
  const int row = static_cast<int>(index) / columns;
  const int left = kTileMargin + column * (kTileWidth + kTileMargin);
  const int top = kCaptionHeight + kTileMargin + row * (kTileHeight + kTileMargin);
  return CRect(left, top, left + kTileWidth, top + kTileHeight);
}

// Tiles follow the index, not the position, so gaps between positions leave no gaps in the grid.
// An unknown position gives an empty rectangle.
CRect CZylAppStudioBox::GetFunctionRect(int position) const {
  auto found = std::ranges::find(m_functions, position, &Function::position);
  return found == m_functions.end() ? CRect() : TileRect(static_cast<std::size_t>(found - m_functions.begin()));
}

const CZylAppStudioBox::Function* CZylAppStudioBox::HitTest(CPoint point) const {
  for (std::size_t i = 0; i < m_functions.size(); ++i)
    if (TileRect(i).PtInRect(point)) return &m_functions[i];
  return nullptr;
}

bool CZylAppStudioBox::HasFunctionIcon(int position) const {
  auto found = std::ranges::find(m_functions, position, &Function::position);
  return found != m_functions.end() && m_icons[static_cast<std::size_t>(found - m_functions.begin())] != nullptr;
}

void CZylAppStudioBox::OnLButtonUp(UINT, CPoint point) {
  const Function* function = HitTest(point);
  CWnd* hook = GetParent();
  if (!function || !hook) return;
  const UINT command = kZylStudioFunctionCommand + static_cast<UINT>(function->position);
  // The zero LPARAM marks this as a command rather than a control's notification, which
  // CZylAppStudioView::OnCommand would not pass on.
  hook->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

// PaintBox fills the whole client area, so erasing it first would only add flicker.
BOOL CZylAppStudioBox::OnEraseBkgnd(CDC*) { return TRUE; }

void CZylAppStudioBox::OnPaint() {
  CPaintDC dc(this);
  PaintBox(dc, CPoint(0, 0));
}

void CZylAppStudioBox::Print(CDC* dc, int x, int y) {
  if (!dc || !GetSafeHwnd()) return;
  CPoint origin(x, y);
  // Both coordinates must hold the special value. The box is then drawn where its window sits
  // within its parent, or at its screen position if it has no parent.
  if (x == kZylStudioPrintInPlace && y == kZylStudioPrintInPlace) {
    CRect place;
    GetWindowRect(&place);
    if (CWnd* parent = GetParent()) parent->ScreenToClient(&place);
    origin = place.TopLeft();
  }
  PaintBox(*dc, origin);
}

// Used for the screen and for Print. Everything is laid out in client coordinates and shifted by
// origin.
void CZylAppStudioBox::PaintBox(CDC& dc, CPoint origin) {
  CRect box;
  GetClientRect(&box);
  box.OffsetRect(origin);
  dc.FillSolidRect(&box, kBoxColour);
  dc.Draw3dRect(&box, kBorderColour, kBorderColour);
  // The previous font is selected again at the end, as Print works on a device context that
  // belongs to its caller.
  CFont* oldFont = static_cast<CFont*>(dc.SelectStockObject(DEFAULT_GUI_FONT));
  dc.SetBkMode(TRANSPARENT);

  CRect caption(box.left, box.top, box.right, box.top + kCaptionHeight);
  dc.FillSolidRect(&caption, kCaptionColour);
  caption.DeflateRect(8, 0);
  dc.SetTextColor(kCaptionTextColour);
  char title[128];
  const int titleLength = GetWindowText(title, sizeof title);
  dc.DrawText(std::string_view(title, static_cast<std::size_t>(titleLength)), &caption,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);

  for (std::size_t i = 0; i < m_functions.size(); ++i) {
    CRect tile = TileRect(i);
    tile.OffsetRect(origin);
    PaintTile(dc, tile, m_functions[i], m_icons[i].get());
  }
  if (oldFont) dc.SelectObject(oldFont);
}

void CZylAppStudioBox::PaintTile(CDC& dc, const CRect& tile, const Function& function, Icon* icon) {
  // The icon is centred across the tile: at width 96 it runs from left + 24 to left + 72.
  const CRect image(tile.left + (tile.Width() - kFunctionIconSize) / 2, tile.top + kIconTop,
                    tile.left + (tile.Width() + kFunctionIconSize) / 2, tile.top + kIconTop + kFunctionIconSize);
  if (icon) {
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* old = memory.SelectObject(&icon->bitmap);
    dc.BitBlt(image.left, image.top, kFunctionIconSize, kFunctionIconSize, &memory, 0, 0, SRCCOPY);
    // The bitmap must leave the memory context before that is destroyed, so that it can be
    // selected again at the next paint.
    memory.SelectObject(old);
  } else {
    dc.Draw3dRect(&image, kIconFrameColour, kIconFrameColour);
  }
  if (function.position == m_nLastFunction) dc.Draw3dRect(&tile, kLastFunctionColour, kLastFunctionColour);
  // The text starts 6 + 48 + 4 = 58 below the tile's top, which leaves 26 of its 84 for the
  // caption.
  CRect text(tile.left, image.bottom + 4, tile.right, tile.bottom);
  dc.SetTextColor(kTileTextColour);
  dc.DrawText(function.caption, &text, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_END_ELLIPSIS);
}
