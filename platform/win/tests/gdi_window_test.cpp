/*
 * Renders windows, the screen and window DCs into pictures and compares single pixels with known
 * colours. Small CWnd subclasses paint a flat colour, a framed panel or a colour read back from
 * the screen, so one pixel tells which window won at that spot. Two routes are exercised:
 * win::RenderWindow pictures one window with its children, while CopyOfScreen blits the screen DC,
 * where the visible top-level windows are stacked. A window created later lies above earlier ones,
 * so the tests create the lower window first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "gdi_test_canvas.h"
#include "win/gdi_classes.h"
#include "zyltest/TempFolder.h"

namespace {

using namespace gdi_test::colours;

// Ends the message loop of a CSolidWnd on another thread. PostQuitMessage acts on the calling
// thread, so the test posts this message and OnQuit makes the call on the window's own thread.
constexpr UINT WM_APP_QUIT = WM_USER + 40;

// A panel as the messaging module paints one: the face colour, a caption in Chinese and a framed box.
class CPaintedPanel : public CWnd {
 protected:
  void OnPaint() {
    CPaintDC dc(this);
    dc.FillSolidRect(&dc.m_ps.rcPaint, GetSysColor(COLOR_BTNFACE));
    CFont font;
    // A negative height asks for the character height without internal leading; -12 is 9 points at
    // 96 dots per inch (9 * 96 / 72). The charset makes the strings below read as double-byte
    // Chinese text.
    font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS,
                    "宋体");
    CFont* previousFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(4, 4, "登录成功 Kiv提示");
    RECT status{4, 20, 116, 36};
    dc.SetTextColor(RGB(128, 128, 128));
    dc.DrawText("交谈中（在线）", &status, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    CBrush frame(kBlue);
    dc.FrameRect(&status, &frame);
    // The font has to leave the DC before its destructor deletes it, as a selected object must not
    // be deleted.
    dc.SelectObject(previousFont);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedPanel, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

class CSolidWnd : public CWnd {
 public:
  explicit CSolidWnd(COLORREF colour) : m_colour(colour) {}

 protected:
  // This class has no paint handler, so the background is the whole picture. The fill exceeds the
  // widest window made here, 900 pixels, and is clipped to the window; TRUE says that no default
  // erasing is needed.
  BOOL OnEraseBkgnd(CDC* pDC) {
    pDC->FillSolidRect(0, 0, 1000, 1000, m_colour);
    return TRUE;
  }
  LRESULT OnQuit(WPARAM, LPARAM) {
    PostQuitMessage(0);
    return 0;
  }
  DECLARE_MESSAGE_MAP()

 private:
  COLORREF m_colour;
};

BEGIN_MESSAGE_MAP(CSolidWnd, CWnd)
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_APP_QUIT, &CSolidWnd::OnQuit)
END_MESSAGE_MAP()

// Reads the screen while it is painted, and fills itself with what the screen shows just above its top left.
class CScreenReaderWnd : public CWnd {
 protected:
  BOOL OnEraseBkgnd(CDC* pDC) {
    HDC screen = ::GetDC(nullptr);
    CRect rect;
    GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates, as the screen DC uses, so a window at (50, 50)
    // samples (49, 49). The window must stay clear of the screen's left and top edges, where that
    // point would fall outside.
    pDC->FillSolidRect(0, 0, 1000, 1000, ::GetPixel(screen, rect.left - 1, rect.top - 1));
    ::ReleaseDC(nullptr, screen);
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CScreenReaderWnd, CWnd)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

class GdiWindowTest : public testing::Test {
 protected:
  // Declared before folder_, which is initialised from it: members are built in declaration order.
  const zyltest::TempFolder temp_{"zylwin_gdi_window"};
  const std::string folder_ = temp_.Path().string();
};

// Width and height from a PNG file's header chunk.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& path) {
  // A PNG starts with an 8-byte signature, then the IHDR chunk's length and type take 4 bytes
  // each, so the width sits at 16 and the height at 20. A file that can't be opened leaves the
  // zeros in place, fails the signature check and gives 0 by 0.
  std::ifstream file(path, std::ios::binary);
  unsigned char header[24] = {};
  file.read(reinterpret_cast<char*>(header), sizeof(header));
  auto bigEndian = [&](int at) {
    return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 | std::uint32_t{header[at + 2]} << 8 |
           header[at + 3];
  };
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header + 1), 3), "PNG");
  return {bigEndian(16), bigEndian(20)};
}

TEST_F(GdiWindowTest, AWindowPaintsIntoAPngOfItsSize) {
  CPaintedPanel panel;
  CSolidWnd shown(kRed);
  CSolidWnd hidden(kGreen);
  CWnd plain;
  // The corners make a window of 120 by 60. Child rectangles count from the panel's own top left,
  // so the red child, 80 to 130 by 40 to 70, reaches past the right and bottom edges.
  ASSERT_TRUE(panel.CreateEx(0, "Panel", "panel", WS_OVERLAPPED, RECT{100, 50, 220, 110}, nullptr, 0));
  ASSERT_TRUE(shown.Create("Solid", "", WS_VISIBLE, RECT{80, 40, 130, 70}, &panel, 1));
  ASSERT_TRUE(hidden.Create("Solid", "", 0, RECT{0, 40, 20, 60}, &panel, 2));
  ASSERT_TRUE(plain.Create("Plain", "", WS_VISIBLE, RECT{60, 44, 70, 54}, &panel, 3));

  const std::string path = folder_ + "/panel.png";
  ASSERT_TRUE(win::RenderWindowToPng(panel, path));
  EXPECT_EQ(PngSize(path), std::make_pair(120u, 60u));

  const auto picture = win::RenderWindow(panel);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Pixel(0, 59), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(picture->Pixel(4, 20), kBlue);          // the frame of the status line
  EXPECT_EQ(picture->Pixel(80, 40), kRed);          // a visible child, clipped at the parent's edge
  EXPECT_EQ(picture->Pixel(119, 59), kRed);
  EXPECT_EQ(picture->Pixel(10, 50), GetSysColor(COLOR_BTNFACE));  // a hidden child is not drawn
  EXPECT_EQ(picture->Pixel(65, 50), GetSysColor(COLOR_WINDOW));   // a window that paints nothing
}

TEST_F(GdiWindowTest, AWindowOfAnotherThreadPaintsOnItsOwnThread) {
  std::promise<HWND> created;
  std::thread owner([&] {
    CSolidWnd window(kGreen);
    window.CreateEx(0, "Solid", "worker", WS_OVERLAPPED, RECT{0, 0, 8, 6}, nullptr, 0);
    created.set_value(window.m_hWnd);
    win::RunMessageLoop();
    window.DestroyWindow();
  });
  HWND window = created.get_future().get();
  const auto picture = win::RenderWindow(window);
  PostMessageA(window, WM_APP_QUIT, 0, 0);
  // Joined before the assertion below: a failing ASSERT returns from the test at once, and
  // destroying a thread that is still joinable ends the process.
  owner.join();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 8);
  EXPECT_EQ(picture->Pixel(7, 5), kGreen);
}

TEST_F(GdiWindowTest, NothingIsWrittenForWhatCannotBePainted) {
  const std::string path = folder_ + "/none.png";
  EXPECT_FALSE(win::RenderWindow(reinterpret_cast<HWND>(0x7FFF0001)));
  EXPECT_FALSE(win::RenderWindowToPng(nullptr, path));
  EXPECT_FALSE(win::SaveBitmapAsPng(nullptr, path));
  CSolidWnd empty(kRed);
  ASSERT_TRUE(empty.CreateEx(0, "Solid", "", 0, RECT{0, 0, 0, 10}, nullptr, 0));
  EXPECT_FALSE(win::RenderWindowToPng(empty, path));
  EXPECT_FALSE(win::SaveBitmapAsPng(nullptr, folder_ + "/missing/folder/x.png"));
  EXPECT_FALSE(std::filesystem::exists(path));

  // The same bitmap is saved twice, so the first failure must come from the missing folder and not
  // from the bitmap.
  HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 3, 2);
  EXPECT_FALSE(win::SaveBitmapAsPng(bitmap, folder_ + "/missing/folder/x.png"));
  EXPECT_TRUE(win::SaveBitmapAsPng(bitmap, path));
  EXPECT_EQ(PngSize(path), std::make_pair(3u, 2u));
  DeleteObject(bitmap);
}

// The screen as a snapshot copies it: a memory DC compatible with the screen's, a bitmap of the screen's
// size, and a blit from the screen's DC.
win::Picture CopyOfScreen() {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  const int width = GetDeviceCaps(screen, HORZRES);
  const int height = GetDeviceCaps(screen, VERTRES);
  // Made to match the screen, not the memory DC: a new memory DC holds a one-pixel monochrome
  // bitmap, and a bitmap compatible with that would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  // EXPECT rather than ASSERT, because a fatal assertion returns no value and this function has to
  // return one.
  EXPECT_TRUE(BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY));
  // The bitmap leaves the DC before it is read and deleted, as GDI refuses to delete a selected
  // bitmap.
  SelectObject(memory, previous);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  const auto picture = win::PictureOfBitmap(bitmap);
  DeleteObject(bitmap);
  return picture.value_or(win::Picture());
}

TEST_F(GdiWindowTest, TheScreenShowsTheVisibleTopLevelWindowsInTheirOrder) {
  const COLORREF desktop = GetSysColor(COLOR_BACKGROUND);
  CSolidWnd lower(kRed);
  CSolidWnd upper(kGreen);
  CSolidWnd hidden(kBlue);
  CSolidWnd child(kBlack);
  // Red covers 100 to 300 by 100 to 250 and green 200 to 1100 by 200 to 300, so (250, 220) lies in
  // their overlap. Right and bottom edges are exclusive: column 299 is red, column 300 desktop.
  ASSERT_TRUE(lower.CreateEx(0, "Solid", "lower", WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 250}, nullptr, 0));
  ASSERT_TRUE(upper.CreateEx(0, "Solid", "upper", WS_POPUP | WS_VISIBLE, RECT{200, 200, 1100, 300}, nullptr, 0));
  ASSERT_TRUE(hidden.CreateEx(0, "Solid", "hidden", WS_POPUP, RECT{0, 0, 50, 50}, nullptr, 0));
  ASSERT_TRUE(child.Create("Solid", "", WS_VISIBLE, RECT{10, 10, 20, 20}, &lower, 1));

  const win::Picture screen = CopyOfScreen();
  ASSERT_EQ(screen.Width(), win::kScreenWidth);
  ASSERT_EQ(screen.Height(), win::kScreenHeight);
  EXPECT_EQ(screen.Pixel(100, 100), kRed);
  EXPECT_EQ(screen.Pixel(115, 115), kBlack) << "children are painted within their window";
  EXPECT_EQ(screen.Pixel(250, 220), kGreen) << "the upper window covers the lower one";
  EXPECT_EQ(screen.Pixel(1023, 299), kGreen) << "cut at the screen's edge";
  EXPECT_EQ(screen.Pixel(10, 10), desktop) << "a hidden window shows nothing";
  EXPECT_EQ(screen.Pixel(299, 199), kRed);
  EXPECT_EQ(screen.Pixel(300, 199), desktop);

  lower.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(CopyOfScreen().Pixel(250, 220), kRed) << "raised above the other";
}

// A red window with a green layered window over its right half (screen 100..300 x 100..200, the green one
// 200..300); the screen shows the green one with its attributes.
struct LayeredCase {
  const char* name;
  BYTE alpha;
  // Says which of alpha and key count; a key without LWA_COLORKEY leaves the drawing alone.
  DWORD flags;
  COLORREF key;
  COLORREF shown;  // at the overlap
};

TEST_F(GdiWindowTest, ALayeredWindowShowsWithItsOpacityAndColourKey) {
  // The blend weighs the window by alpha / 255 and what lies beneath by the rest. At 128 green
  // comes to 128 and red to 255 - 128 = 127; at 64 they are 64 and 191. With a green key every
  // pixel of the upper window matches and drops out; a blue key matches none, so the alpha alone
  // shows.
  const LayeredCase cases[] = {
      {"half opaque", 128, LWA_ALPHA, 0, RGB(127, 128, 0)},
      {"invisible", 0, LWA_ALPHA, 0, kRed},
      {"opaque", 255, LWA_ALPHA, 0, kGreen},
      {"key colour left out", 255, LWA_COLORKEY, kGreen, kRed},
      {"key of another colour", 64, LWA_ALPHA | LWA_COLORKEY, kBlue, RGB(191, 64, 0)},
  };
  for (const LayeredCase& c : cases) {
    SCOPED_TRACE(c.name);
    CSolidWnd lower(kRed);
    CSolidWnd upper(kGreen);
    ASSERT_TRUE(lower.CreateEx(0, "Solid", "", WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 200}, nullptr, 0));
    ASSERT_TRUE(upper.CreateEx(WS_EX_LAYERED, "Solid", "", WS_POPUP | WS_VISIBLE, RECT{200, 100, 300, 200}, nullptr, 0));
    ASSERT_TRUE(SetLayeredWindowAttributes(upper, c.key, c.alpha, c.flags));
    const win::Picture screen = CopyOfScreen();
    EXPECT_EQ(screen.Pixel(250, 150), c.shown);
    EXPECT_EQ(screen.Pixel(150, 150), kRed);
    EXPECT_EQ(win::RenderWindow(upper)->Pixel(50, 50), kGreen) << "the window's own picture stays opaque";
  }
}

TEST_F(GdiWindowTest, LayeredAttributesHoldOnlyWhileTheWindowIsLayered) {
  CSolidWnd lower(kRed);
  CSolidWnd upper(kGreen);
  ASSERT_TRUE(lower.CreateEx(0, "Solid", "", WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 200}, nullptr, 0));
  ASSERT_TRUE(upper.CreateEx(0, "Solid", "", WS_POPUP | WS_VISIBLE, RECT{200, 100, 300, 200}, nullptr, 0));
  EXPECT_FALSE(SetLayeredWindowAttributes(upper, 0, 0, LWA_ALPHA)) << "not layered";
  EXPECT_FALSE(SetLayeredWindowAttributes(reinterpret_cast<HWND>(0x7FFF0001), 0, 0, LWA_ALPHA));

  upper.ModifyStyleEx(0, WS_EX_LAYERED);
  BYTE alpha = 1;
  EXPECT_FALSE(GetLayeredWindowAttributes(upper, nullptr, &alpha, nullptr)) << "nothing set yet";
  EXPECT_EQ(CopyOfScreen().Pixel(250, 150), kGreen) << "drawn as any window until attributes are set";
  // LWA_ALPHA keeps the key out of the drawing, yet the key is stored and read back below. Alpha 0
  // makes the window vanish, so the red one shows.
  ASSERT_TRUE(SetLayeredWindowAttributes(upper, kBlue, 0, LWA_ALPHA));
  COLORREF key = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(upper, &key, &alpha, &flags));
  EXPECT_EQ(key, kBlue);
  EXPECT_EQ(alpha, 0);
  EXPECT_EQ(flags, LWA_ALPHA);
  EXPECT_EQ(CopyOfScreen().Pixel(250, 150), kRed);

  upper.ModifyStyleEx(WS_EX_LAYERED, 0);
  EXPECT_FALSE(GetLayeredWindowAttributes(upper, nullptr, nullptr, nullptr));
  EXPECT_EQ(CopyOfScreen().Pixel(250, 150), kGreen) << "opaque again without the style";
}

TEST_F(GdiWindowTest, ALayeredChildBlendsWithItsParent) {
  CSolidWnd parent(kRed);
  CSolidWnd child(kGreen);
  ASSERT_TRUE(parent.CreateEx(0, "Solid", "", WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0));
  ASSERT_TRUE(child.CreateEx(WS_EX_LAYERED, "Solid", "", WS_CHILD | WS_VISIBLE, RECT{10, 10, 20, 20}, &parent, 1));
  ASSERT_TRUE(SetLayeredWindowAttributes(child, 0, 128, LWA_ALPHA));
  const auto picture = win::RenderWindow(parent);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Pixel(15, 15), RGB(127, 128, 0));
  EXPECT_EQ(picture->Pixel(5, 5), kRed);
}

TEST_F(GdiWindowTest, AWindowReadingTheScreenWhileItIsPaintedSeesTheDesktop) {
  CScreenReaderWnd reader;
  CSolidWnd below(kRed);
  // Red covers (49, 49), the point the reader samples. During a screen copy the reader gets the
  // desktop colour there instead of the red already due at that spot.
  ASSERT_TRUE(below.CreateEx(0, "Solid", "below", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, 0));
  ASSERT_TRUE(reader.CreateEx(0, "Reader", "reader", WS_POPUP | WS_VISIBLE, RECT{50, 50, 80, 80}, nullptr, 0));
  EXPECT_EQ(CopyOfScreen().Pixel(60, 60), GetSysColor(COLOR_BACKGROUND));
  // Outside a screen copy the reader sees the screen as it is.
  EXPECT_EQ(win::RenderWindow(reader)->Pixel(0, 0), kRed);
}

TEST_F(GdiWindowTest, MeasuringTextOnTheScreenPaintsNoWindow) {
  struct CCountingWnd : CSolidWnd {
    CCountingWnd() : CSolidWnd(kRed) {}
    // Sees each message before the message map does and passes it on unchanged. The count begins
    // before the window is created, so an erase caused by showing it would be caught too.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_ERASEBKGND) ++erased;
      return CSolidWnd::WindowProc(message, wParam, lParam);
    }
    int erased = 0;
  } counted;
  ASSERT_TRUE(counted.CreateEx(0, "Solid", "counted", WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10}, nullptr, 0));
  HDC screen = GetDC(nullptr);
  SIZE extent{};
  EXPECT_TRUE(GetTextExtentPoint32A(screen, "Kiv", 3, &extent));
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(counted.erased, 0);
}

TEST_F(GdiWindowTest, AWindowsDcDrawsOnABlankPictureOfItsClientAreaThatNothingShows) {
  CSolidWnd window(kRed);
  ASSERT_TRUE(window.CreateEx(0, "Solid", "window", WS_POPUP | WS_VISIBLE, RECT{10, 10, 40, 30}, nullptr, 0));
  HDC dc = GetDC(window);
  CRect clip;
  EXPECT_EQ(GetClipBox(dc, &clip), SIMPLEREGION);
  EXPECT_EQ(clip, CRect(0, 0, 30, 20));
  // Lands on the DC's own picture, which starts in the window colour and not in the red that the
  // window paints. After the release the window renders red at this point again.
  EXPECT_NE(SetPixel(dc, 29, 19, kBlue), CLR_INVALID);
  const auto picture = win::PictureOfDC(dc);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Pixel(0, 0), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(picture->Pixel(29, 19), kBlue) << "what was drawn stays until the DC is released";
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  EXPECT_EQ(win::RenderWindow(window)->Pixel(29, 19), kRed);

  // Kept aside because DestroyWindow clears the handle in the object.
  const HWND gone = window.GetSafeHwnd();
  window.DestroyWindow();
  EXPECT_EQ(GetDC(gone), nullptr);
}

TEST(GdiDeviceCapsTest, EveryDcAnswersTheScreensCapabilities) {
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(memory, HORZRES), win::kScreenWidth);
  EXPECT_EQ(GetDeviceCaps(memory, VERTRES), win::kScreenHeight);
  EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(memory, 9999), 0);
  DeleteDC(memory);
  EXPECT_EQ(GetDeviceCaps(memory, HORZRES), 0) << "a deleted DC";
}

}  // namespace
