// The studio base: what the host gets from a view that overrides nothing, commands reaching OnZylProcessor,
// the header painted through PaintStartHeader, printing, and the host operations the base keeps.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "app_studio_test_support.h"
#include "win/gdi.h"

using apptest::RecordingStudioView;
using apptest::StudioViewTest;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

namespace {

// The base's answers to the host are neutral: nothing is handled, the data forwards have no module.
TEST(AppStudioBaseTest, EveryOperationAnswersNeutrallyInTheBase) {
  // The object never gets a window, so each answer below has to come without a handle or a host.
  CZylAppStudioView base;
  // The arguments are preset so that a base which cleared or overwrote them would be noticed.
  CString host = "kept";
  CString caption = "kept";
  int port = 7;
  EXPECT_EQ(base.GetServerCaption(host, &port, caption), 0);
  EXPECT_EQ(base.GetServerCaptionEx(caption, host, &port), 0);
  EXPECT_EQ(host, "kept");
  EXPECT_EQ(caption, "kept");
  EXPECT_EQ(port, 7) << "the arguments stay as they were";

  // The data queries answer -1 where the command handlers answer 0, so the caller can tell that
  // there is no data from a result of zero.
  EXPECT_EQ(base.QueryDataDefault(), -1);
  EXPECT_EQ(base.QueryDataPair("600000", "SH"), -1);
  EXPECT_EQ(base.QueryDataPair2("600000", "SH"), -1);
  EXPECT_EQ(base.QueryDataTriple(1, "600000", "SH"), -1);

  EXPECT_EQ(base.DispatchCommand(32304, 0), FALSE);
  EXPECT_EQ(base.OnZylLastAppProcessor(WM_KEYDOWN, '7', 1), 0);
  EXPECT_EQ(base.OnStockPopupMenu(3, nullptr, nullptr), FALSE);
  EXPECT_EQ(base.OnTraditionalHotKey(VK_F5, 0, 0), 0);
  EXPECT_EQ(base.OnZylProcessor(32300, 0), 0);
  EXPECT_EQ(base.OnStudioTitle("ZylQor", "x"), "") << "the host keeps its own title";

  CString file;
  CString topic;
  int flag = 0;
  EXPECT_EQ(base.GetHelpFile(file, topic, flag), 0);
  EXPECT_TRUE(file.IsEmpty() && topic.IsEmpty());
}

TEST_F(StudioViewTest, CommandsWithoutAControlReachOnZylProcessor) {
  view.SendMessage(WM_COMMAND, MAKEWPARAM(52814, 0), 0);        // a tool bar button or menu item
  // The high word is 1 for an accelerator and 0 for a menu item. Both come with lParam 0, which
  // marks a command without a control.
  view.SendMessage(WM_COMMAND, MAKEWPARAM(32304, 1), 0);        // an accelerator
  CWnd edit;
  ASSERT_TRUE(edit.CreateEx(0, nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), &view, 77));
  // A control's notification carries the control's handle in lParam. That is what keeps it from
  // OnZylProcessor, so 77 does not appear among the commands.
  view.SendMessage(WM_COMMAND, MAKEWPARAM(77, 0x0300), reinterpret_cast<LPARAM>(edit.GetSafeHwnd()));
  EXPECT_THAT(view.commands, ElementsAre(Pair(52814u, 0), Pair(32304u, 0)))
      << "a control's notification is no workbench command";
}

TEST_F(StudioViewTest, TheHeaderIsPaintedOverTheWholeClientArea) {
  const std::optional<win::Picture> shown = win::RenderWindow(view.GetSafeHwnd());
  ASSERT_TRUE(shown.has_value());
  // The override copies the rectangle before it moves the top below the header, so this is the
  // area as the base passed it in.
  EXPECT_EQ(view.paintedRect, CRect(0, 0, apptest::kViewRect.Width(), apptest::kViewRect.Height()));
  // The band covers rows 0 to 63. Row 63 is its last, and row 65 lies clearly beyond it.
  EXPECT_EQ(shown->Pixel(5, apptest::kHeaderHeight - 1), apptest::kHeaderColour);
  EXPECT_NE(shown->Pixel(5, apptest::kHeaderHeight + 1), apptest::kHeaderColour);
}

// A view whose OnDraw asks whether it prints, as a studio view printing its box does.
class PrintingStudioView : public RecordingStudioView {
 public:
  void OnDraw(CDC* dc) override {
    RecordingStudioView::OnDraw(dc);
    // Both must hold during the same call: the view knows that it prints, and the DC it was given
    // says so too. The flag keeps the result of the latest draw.
    printingSeen = IsZylPrinting() && dc->IsPrinting();
  }
  bool printingSeen = false;
};

TEST_F(StudioViewTest, PrintingDrawsTheViewIntoAPrintingDc) {
  PrintingStudioView printed;
  ASSERT_TRUE(printed.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, apptest::kViewRect, &frame, 1));
  // The memory DC and its bitmap are made compatible with this window's DC, so the header's colour
  // can be read back unchanged.
  CClientDC screen(&printed);
  CDC paper;
  ASSERT_TRUE(paper.CreateCompatibleDC(&screen));
  CBitmap page;
  ASSERT_TRUE(page.CreateCompatibleBitmap(&screen, apptest::kViewRect.Width(), apptest::kViewRect.Height()));
  CBitmap* old = paper.SelectObject(&page);
  printed.PrintZylView(&paper);
  EXPECT_TRUE(printed.printingSeen);
  EXPECT_FALSE(printed.IsZylPrinting()) << "only while it prints";
  // The printing state is set on the caller's DC only for the duration of the call, so the caller
  // can go on using it for other drawing.
  EXPECT_FALSE(paper.IsPrinting()) << "the DC is given back as it came";
  EXPECT_EQ(paper.GetPixel(5, 5), apptest::kHeaderColour);
  // The bitmap has to leave the DC before page is destroyed.
  paper.SelectObject(old);
}

TEST_F(StudioViewTest, HostOperationsAreKeptAndRecorded) {
  CString file;
  CString topic;
  int flag = 0;
  // GetHelpFile asks the overridden OnGetHelp, so the topic is the derived view's, where the plain
  // base answers 0 and leaves both strings empty.
  EXPECT_EQ(view.GetHelpFile(file, topic, flag), 1) << "the view's own help";
  EXPECT_EQ(topic, "workbench.htm");

  // Calls recorded up to here are dropped, so the list below starts with the first
  // SetLogoutCheckAddation.
  zylfc::ClearHostCalls();
  view.SetLogoutCheckAddation(&frame, "保存工作台？");
  EXPECT_EQ(view.GetLogoutCheckOwner(), &frame);
  EXPECT_EQ(view.GetLogoutCheckQuestion(), "保存工作台？");
  // A null owner withdraws the question. It is still recorded as a call of its own, which is why
  // the name appears twice below.
  view.SetLogoutCheckAddation(nullptr, "");
  EXPECT_EQ(view.GetLogoutCheckOwner(), nullptr);
  view.SetSystemMessage();
  // The view is named by its title here and by its number in the next call. Both forms are
  // recorded under the same name and differ only in their first argument.
  view.ModifyZylViewStyle("ZylmarPyxtalk", 516, 0);
  view.ModifyZylViewStyle(1112, 0, 0x10);

  std::vector<std::string> names;
  for (const zylfc::HostCall& call : zylfc::RecordedHostCalls()) names.push_back(call.name);
  EXPECT_THAT(names, ElementsAre("SetLogoutCheckAddation", "SetLogoutCheckAddation", "SetSystemMessage",
                                 "ModifyZylViewStyle", "ModifyZylViewStyle"));
  const std::vector<zylfc::HostCall> calls = zylfc::RecordedHostCalls();
  // The styles are recorded in hexadecimal, so the 516 passed above shows as 0x204. Index 3 is the
  // call by title, after the two logout calls and the system message.
  EXPECT_THAT(calls[3].arguments, HasSubstr("\"ZylmarPyxtalk\", remove 0x204, add 0x0"));
  EXPECT_THAT(calls[4].arguments, HasSubstr("1112, remove 0x0, add 0x10"));
}

}  // namespace
