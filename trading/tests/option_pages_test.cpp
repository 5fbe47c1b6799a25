// The function view's option pages over a trading frame: every item bound to its setting, the edits the pages
// take and refuse, and what an edit changes at once.
#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/KestroResource.h"
#include "frame/KestroSuperFrameWnd.h"
#include "road/KestroFunView.h"
#include "support/TradeCtrlStandIn.h"
#include "win/clock.h"
#include "win/path.h"
#include "win/uidriver.h"
#include "windows/ZylView_Archives.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/ZylPropertyCtrl.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/ClientHomeRoot.h"

namespace {

using kestrotest::CTradeCtrlStandIn;
namespace ui = win::ui;

constexpr char kIniPath[] = "C:\\ZylQor\\zylconfig\\TradeCtrl.ini";
// The logged-in user's copy, which holds the section.
constexpr char kUsersIniPath[] = "C:\\ZylQor\\users\\route\\u1\\TradeCtrl.ini";

class OptionPagesTest : public zyltest::ClientHomeRootTest {
 protected:
  static constexpr int kTradeCtrlId = 4592;

  OptionPagesTest() : ClientHomeRootTest("kestro-options") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    ASSERT_TRUE(zylfc::SetUserFolders("route", "u1"));
    // The user's folder has to exist before an edit writes the ini file into it.
    std::filesystem::create_directories(win::MapPathForCreate(CZylDataChannelCtrl::GetUserDocumentPath()));
    win::UiDriver::Instance().Reset();
    clock_ = &win::UseManualClock();
    // The settings and the control are put in place before the frame is created, so that they are
    // there for the views it makes.
    g_pKestroResource = &resource_;
    ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(kTradeCtrlId, CKestro_TradeCtrl::kModuleName, "",
                                                          RUNTIME_CLASS(CZylResource)));
    ASSERT_TRUE(zylfc::AttachResourceObject(CKestro_TradeCtrl::kModuleName, &control_));
    frame_ = std::make_unique<CKestro_SuperFrameWnd>();
    ASSERT_TRUE(frame_->CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 600}, nullptr, 0));
    ASSERT_NE(frame_->m_pFunView, nullptr);
    ASSERT_NE(frame_->m_pConnView, nullptr);
    // Shown on purpose, so that a test that hides this view starts from a visible one.
    frame_->ShowView(frame_->m_pConnView, TRUE);
    // Fills the property pages. Find and Option look through these items and would find nothing
    // without this call.
    frame_->m_pFunView->OnSetPropertyInfo();
    // Drops the calls made while the frame started, so a test sees only those it causes itself.
    control_.calls.clear();
  }
  void TearDown() override {
    // The window goes first, while the control and the settings are still registered. The check
    // covers a SetUp that stopped before the frame existed.
    if (frame_ && frame_->GetSafeHwnd()) frame_->DestroyWindow();
    frame_.reset();
    zylfc::UnregisterResource(CKestro_TradeCtrl::kModuleName);
    // The settings object is a member of this fixture and ends with it, so the global pointer must
    // not outlive it.
    g_pKestroResource = nullptr;
    win::UseRealClock();
    EXPECT_TRUE(win::UiDriver::Instance().Finish().empty());
    ClientHomeRootTest::TearDown();
  }

  CKestro_FunView& View() const { return *frame_->m_pFunView; }

  // The item of the page's group and row with that caption, or null.
  const zylfc::PropertyItem* Find(int page, int group, int row, const char* caption) const {
    // All four parts have to match, since captions repeat: "字体名称" stands in several rows and on
    // both pages. The first match is returned.
    for (const zylfc::PropertyItem& item : View().GetPropertyPages().Items())
      if (item.page == page && item.group == group && item.row == row && item.caption == caption) return &item;
    return nullptr;
  }
  // The editor's control id of an item of the frame page's control options.
  int Option(int row, const char* caption) const {
    const zylfc::PropertyItem* item = Find(0, 2, row, caption);
    EXPECT_NE(item, nullptr) << caption;
    // The editor's id follows from the item's number in the pages. A missing item gives 0 after
    // the failure is recorded, so the null pointer is never read.
    return item ? kZylPropFirstEditorId + item->number : 0;
  }

  win::ManualClock* clock_ = nullptr;
  CKestro_Resource resource_;
  CTradeCtrlStandIn control_{kIniPath};
  // Declared last and therefore destroyed first, before the control and the settings the frame
  // works with.
  std::unique_ptr<CKestro_SuperFrameWnd> frame_;
};

// What an item should look like: its place, its kind of editor and the address of the setting it
// edits. Comparing addresses finds an item bound to the wrong setting even when both hold the same
// value.
struct Binding {
  int page;
  int group;
  int row;
  const char* caption;
  int kind;
  const void* value;
};

TEST_F(OptionPagesTest, EveryItemIsBoundToItsSetting) {
  // The settings are a base of the resource object, so these addresses lie inside the object the
  // pages were built over.
  KestroSettings& s = resource_;
  // The tool flags belong to the frame and not to the settings; an item is bound to a single byte
  // of these arrays.
  const BYTE* show = frame_->m_arrToolShow;
  const BYTE* enable = frame_->m_arrToolEnable;
  const Binding bindings[] = {
      {0, 0, 0, "功能树前景", kZylPropColor, &s.m_clrTreeText},
      {0, 0, 1, "系统名称", kZylPropColor, &s.m_clrTitleSystem},
      {0, 0, 1, "其它", kZylPropColor, &s.m_clrTitleOther},
      {0, 0, 2, "出错", kZylPropColor, &s.m_clrStatusError},
      {0, 0, 3, "其它提示", kZylPropColor, &s.m_clrPromptOther},
      {0, 1, 0, "字体名称", kZylPropFontFace, s.m_fontTitle.szFace},
      {0, 1, 1, "字体大小", kZylPropFontSize, &s.m_fontStatus.nHeight},
      {0, 1, 2, "加粗", kZylPropBold, &s.m_fontSystem.bBold},
      {0, 1, 3, "斜体", kZylPropItalic, &s.m_fontMenu.bItalic},
      {0, 1, 4, "菜单模式", kZylPropCheck, &s.m_nMenuMode},
      {0, 1, 5, "字体名称", kZylPropFontFace, s.m_fontPrompt.szFace},
      {0, 1, 6, "字体大小", kZylPropFontSize, &s.m_fontTree.nHeight},
      {0, 2, 0, "显示功能树", kZylPropCheck, &s.m_bShowFunTree},
      {0, 2, 1, "功能树行距:", kZylPropInteger, &s.m_nTreeRowHeight},
      {0, 2, 2, "自动锁屏:", kZylPropInteger, &s.m_nAutoLockSeconds},
      {0, 2, 3, "锁屏", kZylPropChoice, &s.m_bLockOnRemoteLogin},
      {0, 2, 4, "批量委托单笔上限:", kZylPropInteger, &s.m_nBatchMax},
      {0, 2, 5, "批量委托单笔下限:", kZylPropInteger, &s.m_nBatchMin},
      {0, 2, 6, "批量委托最多笔数:", kZylPropInteger, &s.m_nBatchMaxCount},
      {0, 2, 8, "指定", kZylPropChoice, &s.m_nSplitMode},
      {0, 2, 8, "每笔数量：", kZylPropInteger, &s.m_nSplitQuantity},
      {0, 2, 9, "预设响铃", kZylPropCheckCell, &s.m_bPreOrderRing},
      {0, 2, 9, "提前报警时间(秒):", kZylPropInteger, &s.m_nPreOrderLeadSeconds},
      {0, 2, 10, "先价格后数量", kZylPropChoice, &s.m_nEntryOrder},
      {0, 2, 11, "功能树", kZylPropCheckCell, &show[4]},
      {0, 2, 12, "当日委托", kZylPropCheckCell, &enable[3]},
      {0, 2, 13, "输出", kZylPropCheckCell, &enable[7]},
      {0, 2, 14, "买股票费率(‰):", kZylPropDecimal, &s.m_dBuyFeeRate},
      {0, 2, 17, "赎回手续费(‰):", kZylPropDecimal, &s.m_dRedeemFeeRate},
      {0, 2, 19, "卖印花税(‰):", kZylPropDecimal, &s.m_dSellStampDuty},
      {0, 2, 20, "过户费(千股/元):", kZylPropInteger, &s.m_nTransferFee},
      {0, 2, 21, "最低手续费:", kZylPropInteger, &s.m_nMinFee},
      {1, 0, 0, "亏损", kZylPropColor, &s.m_clrHoldLoss},
      {1, 0, 1, "撤销", kZylPropColor, &s.m_clrQueryCancel},
      {1, 0, 2, "转出", kZylPropColor, &s.m_clrBankOut},
      {1, 0, 3, "认购", kZylPropColor, &s.m_clrFundSubscribe},
      {1, 0, 5, "字体名称", kZylPropFontFace, s.m_ListFonts.font[0].szFace},
      {1, 0, 9, "标题文字", kZylPropColor, &s.m_ListColors.clr[0]},
      {1, 1, 0, "滑块", kZylPropColor, &s.m_ScrollColors.value[ZylFC_ZylSCROLLCOLORSET::kThumb]},
  };
  for (const Binding& b : bindings) {
    const zylfc::PropertyItem* item = Find(b.page, b.group, b.row, b.caption);
    // Stops the test, because the next two checks read through the pointer.
    ASSERT_NE(item, nullptr) << b.caption;
    EXPECT_EQ(item->kind, b.kind) << b.caption;
    EXPECT_EQ(item->bound.GetAddress(), b.value) << b.caption;
  }
  const zylfc::PropertyItem* header = Find(1, 0, 4, "");
  ASSERT_NE(header, nullptr) << "the empty header above the list's own items";
  EXPECT_EQ(header->backColor, kZylPropHeaderColor);
  EXPECT_EQ(View().GetPropertyPages().GetLanguageName(), "委托交易");
}

TEST_F(OptionPagesTest, TheOptionsCommandOpensThePagesThatTakeOnlyValuesWithinTheirLimits) {
  // The steps are lined up before the command, because the sheet runs inside SendMessage and is
  // closed again when that returns. The editor ids can be worked out now, as the items exist since
  // SetUp.
  win::UiDriver::Instance().ExpectDialog(
      kZylPropertySheetId,
      {ui::Click(Option(3, "不锁屏")), ui::Type(Option(1, "功能树行距:"), "31"), ui::Type(Option(2, "自动锁屏:"), "19"),
       ui::Type(Option(4, "批量委托单笔上限:"), "5000"), ui::Press(IDOK)});
  frame_->SendMessage(kestro::kMsgZylProcessor, kestro::kProcessorOptions, 0);
  const std::vector<win::UiRecord> sheets = win::UiDriver::Instance().Records(win::UiKind::Dialog);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets.back().caption, "属性 - 委托交易");
  EXPECT_EQ(resource_.m_bLockOnRemoteLogin, 0) << "不锁屏";
  // A value outside the limits is refused, not pulled to the nearest limit: 31 leaves 16 and not
  // 30, and 19 leaves 1200 and not 20.
  EXPECT_EQ(resource_.m_nTreeRowHeight, 16) << "31 is above 30";
  EXPECT_EQ(resource_.m_nAutoLockSeconds, 1200) << "19 is below 20";
  EXPECT_EQ(resource_.m_nBatchMax, 5000);

  // Two captions share one setting, "不锁屏" storing 0 and "锁屏" 1. The second pass sets it back and
  // opens the sheet directly through the view.
  win::UiDriver::Instance().ExpectDialog(kZylPropertySheetId, {ui::Click(Option(3, "锁屏")), ui::Press(IDOK)});
  View().ShowOptions();
  EXPECT_EQ(resource_.m_bLockOnRemoteLogin, 1) << "锁屏";
}

TEST_F(OptionPagesTest, ClearingTheFunctionTreeHidesTheConnectionsViewAtOnce) {
  // Set from a step between the click and OK. Looking only after the sheet has closed could not
  // tell an immediate effect from one applied by OK.
  bool hiddenWhileOpen = false;
  win::UiDriver::Instance().ExpectDialog(
      kZylPropertySheetId,
      {ui::Uncheck(Option(0, "显示功能树")),
       ui::Call([&] { hiddenWhileOpen = !frame_->m_pConnView->IsWindowVisible(); }), ui::Press(IDOK)});
  View().ShowOptions();
  EXPECT_TRUE(hiddenWhileOpen);
  EXPECT_EQ(resource_.m_bShowFunTree, 0);
  EXPECT_FALSE(frame_->m_pConnView->IsWindowVisible());
}

TEST_F(OptionPagesTest, AnEditWritesTheSectionTellsTheControlAndThenTheWindows) {
  MSG msg{};
  // Empties the queue of processor messages left from creating the frame, so the one found at the
  // end comes from the edit.
  while (PeekMessage(&msg, View().GetSafeHwnd(), kestro::kMsgZylProcessor, kestro::kMsgZylProcessor, PM_REMOVE)) {
  }
  frame_->SetDocumentModify(FALSE);
  // Stores the value and then reports the change by its caption, in place of the pages' editor.
  resource_.m_nSplitQuantity = 4000;
  View().OnChangePropertyItemInfo(0, "每笔数量：");

  // Keeps only the two codes of interest, in the order they came: the path is asked for before the
  // control is told that the section was rewritten. Other calls in between don't matter.
  std::vector<int> codes;
  for (const CTradeCtrlStandIn::Call& call : control_.calls)
    if (call.code == tradectrl::kSettingsPath || call.code == tradectrl::kSettingsRewritten) codes.push_back(call.code);
  EXPECT_EQ(codes, (std::vector<int>{tradectrl::kSettingsPath, tradectrl::kSettingsRewritten}));
  std::ifstream file(win::MapPath(kUsersIniPath), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("拆单数量=4000"), std::string::npos);

  // The windows are told by a posted message, so it is still waiting in the queue after the edit
  // has returned.
  ASSERT_TRUE(PeekMessage(&msg, View().GetSafeHwnd(), kestro::kMsgZylProcessor, kestro::kMsgZylProcessor, PM_REMOVE));
  EXPECT_EQ(msg.wParam, kestro::kProcessorViewActivated);
  EXPECT_TRUE(frame_->IsDocumentModify());
}

}  // namespace
