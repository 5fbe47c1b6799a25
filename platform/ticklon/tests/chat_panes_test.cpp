#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ticklon/ChatPanes.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/input.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylView.h"

namespace {

using Bytes = std::vector<BYTE>;

// The conversation's message map and SetWndText must use the same number, or no click would be
// counted.
constexpr UINT kClickMessage = 0x3501;
constexpr int kSpareBytes = 28;  // what a sender leaves after the rows
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A conversation window stand-in: a view with a mini dock that keeps the messages the panes send it.
class CTestConversation : public CZylView {
 public:
  // Holds copies of the command texts, so the checks do not depend on the sender's pointer after
  // the send.
  std::vector<std::pair<std::string, LPARAM>> chartCommands;
  int clicks = 0;

 protected:
  LRESULT OnChartCommand(WPARAM wParam, LPARAM lParam) {
    chartCommands.emplace_back(reinterpret_cast<LPCSTR>(wParam), lParam);
    // Differs from the 9 of the chart view, so a test can tell which side an answer came from.
    return 5;
  }
  LRESULT OnClick(WPARAM, LPARAM) {
    ++clicks;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestConversation, CZylView)
ON_MESSAGE(WM_ZYL_SYNCH_CHART_COMMAND, &CTestConversation::OnChartCommand)
ON_MESSAGE(kClickMessage, &CTestConversation::OnClick)
END_MESSAGE_MAP()

// The analysis module's chart view as far as the pane needs one.
class CTestChartView : public CWnd {
  DECLARE_DYNCREATE(CTestChartView)

 public:
  std::vector<std::pair<std::string, LPARAM>> received;
  LRESULT Send(LPCSTR command, LPARAM value) {
    // The parent of the view is the pane, so a command sent here reaches the conversation only if
    // the pane passes it on.
    return GetParent()->SendMessage(WM_ZYL_SYNCH_CHART_COMMAND, reinterpret_cast<WPARAM>(command), value);
  }

 protected:
  LRESULT OnChartCommand(WPARAM wParam, LPARAM lParam) {
    received.emplace_back(reinterpret_cast<LPCSTR>(wParam), lParam);
    return 9;
  }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CTestChartView, CWnd)

BEGIN_MESSAGE_MAP(CTestChartView, CWnd)
ON_MESSAGE(WM_ZYL_SYNCH_CHART_COMMAND, &CTestChartView::OnChartCommand)
END_MESSAGE_MAP()

class ChatPanesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(conversation_.CreateEx(0, nullptr, "chat", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  }
  void TearDown() override {
    conversation_.DestroyWindow();
    // Registered templates must not outlast a test: the template test expects to find no chart
    // view class when it starts.
    zylfc::ReleaseHostRegistrations();
  }

  // A pane of the conversation, locked and shown alone in its dock.
  void Open(CZylWnd& pane, CRuntimeClass* viewClass = nullptr) {
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(pane.Create("pane", 0, CRect(0, 0, 10, 10), 0, 7, &conversation_, 1, viewClass));
    pane.LockDockStatus(1);
    pane.Show(1);
    conversation_.RestoreModelessMiniDockStatus();
  }

  CTestConversation conversation_;
};

// ---- the user pane --------------------------------------------------------------------------------------

TEST_F(ChatPanesTest, UserPaneShowsTheFaceAndTellsItsTargetOfAClick) {
  CZylUserStaticWnd pane;
  Open(pane);
  // A plain red picture makes any pixel inside the face enough to recognise it.
  const HICON face = win::CreateIconFromPicture(win::Picture(32, 32, RGB(255, 0, 0)));
  pane.SetWndText(conversation_.GetSafeHwnd(), face, "张三  交谈中请勿轻信汇款", kClickMessage);
  EXPECT_EQ(pane.GetText(), "张三  交谈中请勿轻信汇款");

  const std::optional<win::Picture> picture = win::RenderWindow(pane.GetSafeHwnd());
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->Pixel(10, 10), RGB(255, 0, 0)) << "the face at the top left";

  ASSERT_TRUE(win::ClickAt(pane.GetSafeHwnd(), {100, 10}));
  EXPECT_EQ(conversation_.clicks, 1);
  // The same click as before is repeated with message 0, so an unchanged count is due to the
  // message alone.
  pane.SetWndText(conversation_.GetSafeHwnd(), face, "李四", 0);
  ASSERT_TRUE(win::ClickAt(pane.GetSafeHwnd(), {100, 10}));
  EXPECT_EQ(conversation_.clicks, 1) << "no message: a click tells nobody";
  pane.DestroyWindow();
  DestroyIcon(face);
}

// ---- the screen pane ------------------------------------------------------------------------------------

// A packed DIB of a width x height tile, black with its top left pixel white, read at the depth as a sender
// reads its screen, with the sender's spare bytes after the rows.
Bytes PackedTile(int width, int height, int bitCount) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  const HGDIOBJ previous = SelectObject(dc, bitmap);
  SetPixel(dc, 0, 0, kWhite);
  // GetDIBits needs a bitmap that is not selected into a device context.
  SelectObject(dc, previous);
  // Depth 8 has a table of 256 colours, depth 16 has none.
  const int colours = bitCount <= 8 ? 1 << bitCount : 0;
  // Rows are padded to whole groups of 4 bytes. A width of 10 at 8 bits gives (80 + 31) / 32 * 4 =
  // 12 bytes; at 1 bit it gives 4.
  const std::size_t stride = (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
  const std::size_t headerBytes = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
  // For 10 x 8 at 8 bits this is 1064 + 12 * 8 + 28 = 1188 bytes.
  Bytes tile(headerBytes + stride * height + kSpareBytes, 0);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(tile.data());
  *header = {sizeof(BITMAPINFOHEADER), width, height, 1, static_cast<WORD>(bitCount), BI_RGB, 0, 0, 0, 0, 0};
  // The positive height in the header asks for bottom-up rows, so the white pixel lies in the last
  // row stored. The call fills in the colour table after the header as well.
  GetDIBits(dc, bitmap, 0, height, tile.data() + headerBytes, reinterpret_cast<LPBITMAPINFO>(tile.data()),
            DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return tile;
}

void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value) { std::memcpy(&bytes[offset], &value, 4); }

// 100 x 80 pixels, starting away from 0 so that a pane that forgot to subtract the origin would be
// noticed.
const CRect kCapture(300, 300, 400, 380);

TEST_F(ChatPanesTest, ScreenPanePaintsEveryTileAtItsPlace) {
  CZylNetShareWnd pane;
  Open(pane);
  for (const int depth : {1, 4, 8, 16}) {
    SCOPED_TRACE(depth);
    // The tiles start at 304, 316, 332 and 364, each 10 wide, so none covers another. On the
    // canvas they start at 4, 16, 32 and 64.
    const int x = 300 + depth * 4;
    const CRect tile(x, 310, x + 10, 318);
    const Bytes bits = PackedTile(10, 8, depth);
    ASSERT_TRUE(pane.SetScreenTile(bits.data(), static_cast<int>(bits.size()), tile, kCapture));
    pane.OnUpdateScreen();
    const win::Picture& canvas = pane.GetScreenPicture();
    ASSERT_EQ(canvas.Width(), 100);
    ASSERT_EQ(canvas.Height(), 80);
    EXPECT_EQ(canvas.Pixel(x - 300, 10), kWhite) << "the tile's top left";
    // The neighbour must be black, so a tile painted white all over would fail.
    EXPECT_EQ(canvas.Pixel(x - 300 + 1, 10), kBlack);
  }
  EXPECT_EQ(pane.GetTileCount(), 4);
  EXPECT_EQ(pane.GetScreenPicture().Pixel(4, 10), kWhite) << "earlier tiles stay";

  const std::optional<win::Picture> shown = win::RenderWindow(pane.GetSafeHwnd());
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->Pixel(4, 10), kWhite) << "the pane shows the canvas from its top left";

  const Bytes bits = PackedTile(10, 8, 8);
  // The new tile covers only rows 0 to 7. The pixel at (4, 10) was white on the old canvas, so
  // black there shows that nothing was carried over.
  ASSERT_TRUE(pane.SetScreenTile(bits.data(), static_cast<int>(bits.size()), CRect(0, 0, 10, 8), CRect(0, 0, 50, 50)));
  EXPECT_EQ(pane.GetScreenPicture().Width(), 50) << "another capture rectangle starts a new canvas";
  EXPECT_EQ(pane.GetScreenPicture().Pixel(4, 10), kBlack);
}

TEST_F(ChatPanesTest, ScreenPaneDropsMalformedTiles) {
  CZylNetShareWnd pane;
  const CRect tile(300, 300, 310, 308);
  const Bytes good = PackedTile(10, 8, 8);
  // This pane is never opened: tiles are checked and painted into the picture without a window.
  ASSERT_TRUE(pane.SetScreenTile(good.data(), static_cast<int>(good.size()), tile, kCapture));
  pane.OnUpdateScreen();
  // A copy to compare with after the refused tiles.
  const win::Picture before = pane.GetScreenPicture();

  // The header has 40 bytes and each of the 256 colours 4, so the rows start at 1064.
  const int headerAndTable = 40 + 256 * 4;
  struct Bad {
    const char* name;
    Bytes bytes;
    int length;
    CRect tile;
    CRect capture;
  };
  // Changes one 32-bit header field of a good tile, so that each case has a single reason to be
  // refused. Width is at offset 4, height at 8, compression at 16 and the number of colours at 32.
  auto with = [&](std::size_t offset, std::uint32_t value) {
    Bytes bytes = good;
    PutU32(bytes, offset, value);
    return bytes;
  };
  // The bit count has only 2 bytes; a 4-byte write would change the compression field behind it
  // too.
  auto withBitCount = [&](WORD bitCount) {
    Bytes bytes = good;
    std::memcpy(&bytes[14], &bitCount, 2);
    return bytes;
  };
  const int full = static_cast<int>(good.size());
  // The cut rows offer 24 bytes where 8 rows of 12 need 96. The tile from 395 to 405 crosses the
  // right edge at 400. The widest capture spans 4000000000, more than a 32-bit signed number
  // holds, so its width cannot be worked out in int.
  const Bad cases[] = {
      {"shorter than the header", good, 39, tile, kCapture},
      {"a core header", with(0, 12), full, tile, kCapture},
      {"the colour table cut", good, 40 + 100, tile, kCapture},
      {"the rows cut", good, headerAndTable + 8 * 3, tile, kCapture},
      {"a negative length", good, -1, tile, kCapture},
      {"compressed", with(16, 1), full, tile, kCapture},
      {"24 bits", withBitCount(24), full, tile, kCapture},
      {"32 bits", withBitCount(32), full, tile, kCapture},
      {"2 bits", withBitCount(2), full, tile, kCapture},
      {"too many colours", with(32, 300), full, tile, kCapture},
      {"another width", with(4, 11), full, tile, kCapture},
      {"another height", with(8, 7), full, tile, kCapture},
      {"top-down rows of the size", with(8, static_cast<std::uint32_t>(-8)), full, tile, kCapture},
      {"a tile outside the capture", good, full, CRect(395, 300, 405, 308), kCapture},
      {"an empty capture", good, full, tile, CRect(300, 300, 300, 400)},
      {"a capture over the sender's maximum", good, full, tile, CRect(300, 300, 1300, 1300)},
      {"a capture wider than any number", good, full, tile, CRect(-2000000000, 300, 2000000000, 380)},
  };
  for (const Bad& c : cases) EXPECT_FALSE(pane.SetScreenTile(c.bytes.data(), c.length, c.tile, c.capture)) << c.name;
  EXPECT_FALSE(pane.SetScreenTile(nullptr, full, tile, kCapture)) << "no bytes";
  pane.OnUpdateScreen();
  // The extra one is the call with a null pointer.
  EXPECT_EQ(pane.GetDroppedTileCount(), static_cast<int>(std::size(cases)) + 1);
  EXPECT_EQ(pane.GetTileCount(), 1);
  EXPECT_TRUE(pane.GetScreenPicture() == before) << "nothing of a dropped tile is painted";
}

// ---- the commentary pane --------------------------------------------------------------------------------

TEST_F(ChatPanesTest, CommentaryPaneNeedsTheHostsTemplate) {
  EXPECT_EQ(CZylWndTelnet::GetChartViewClass(), nullptr);
  CZylResource analysis;
  // The class is looked up by template name, so registering some other template must not change
  // the result.
  ASSERT_TRUE(analysis.RegistZylWndTemplate(1020, 0, "另一个模板", "窗口", "", RUNTIME_CLASS(CWnd), 0));
  EXPECT_EQ(CZylWndTelnet::GetChartViewClass(), nullptr) << "another template's class is not the chart's";
  ASSERT_TRUE(
      analysis.RegistZylWndTemplate(1021, 0, kSynchChartViewTemplate, "窗口", "", RUNTIME_CLASS(CTestChartView), 0));
  EXPECT_EQ(CZylWndTelnet::GetChartViewClass(), RUNTIME_CLASS(CTestChartView));
}

TEST_F(ChatPanesTest, CommentaryPanePassesChartCommandsBothWays) {
  CZylWndTelnet pane;
  // The view class is given directly, so this test needs no registered template.
  Open(pane, RUNTIME_CLASS(CTestChartView));
  auto* chart = dynamic_cast<CTestChartView*>(pane.GetChartView());
  ASSERT_NE(chart, nullptr);

  // The command goes from the view through the pane to the conversation, and the answer 5 comes
  // back the same way.
  EXPECT_EQ(chart->Send("PERIOD 5", 2), 5) << "the conversation's answer";
  EXPECT_EQ(conversation_.chartCommands, (std::vector<std::pair<std::string, LPARAM>>{{"PERIOD 5", 2}}));
  EXPECT_EQ(pane.SendChartCommand("CODE 600000", 1), 9) << "the chart view's answer";
  EXPECT_EQ(chart->received, (std::vector<std::pair<std::string, LPARAM>>{{"CODE 600000", 1}}));
  // Still only the first command: passing the peer's command back would send it round in a circle.
  EXPECT_EQ(conversation_.chartCommands.size(), 1u) << "a command from the peer does not go back";

  CZylWndTelnet empty;
  // With neither a view class nor a registered template, the pane opens without a chart view, and
  // sending to it answers 0.
  Open(empty);
  EXPECT_EQ(empty.GetChartView(), nullptr);
  EXPECT_EQ(empty.SendChartCommand("CODE 600000", 1), 0);
}

}  // namespace
