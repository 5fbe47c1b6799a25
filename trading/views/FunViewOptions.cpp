// The function view's option pages: the settings of the resource object and the frame's toolbar flags, edited
// in place by the host's property control, and what an edit changes at once.
#include <initializer_list>

#include "core/KestroResource.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "views/FrameLink.h"
#include "windows/ZylView_Archives.h"
#include "zylfc/ZylPropertyCtrl.h"

namespace kestro {
namespace {

// Builds two option pages whose items hold pointers straight into the shared settings object and
// the frame's toolbar arrays, so there is no copy to write back. OnSetPropertyInfo clears the old
// pages, then has OptionPages lay out the frame page and the list page through a few helpers that
// end in SetPropertyData. There, -1 stands for a level not addressed: page title, group title, row
// caption, then cell. After an edit, OnChangePropertyItemInfo reapplies fonts, tree visibility and
// toolbar buttons and has the settings written. The bound objects must outlive the pages.
constexpr int kFramePage = 0;
constexpr int kListPage = 1;

// Groups of the frame page, and of the list page.
constexpr int kColorGroup = 0;
constexpr int kFontGroup = 1;
constexpr int kOptionGroup = 2;
constexpr int kListGroup = 0;
constexpr int kScrollGroup = 1;
// Rows 0 to 3 of the list group hold colours and row 4 is a blank spacer, so the shared list
// settings start at row 5. Adding a colour row means moving this too.
constexpr int kListSetFirstRow = 5;

// Five shares: the row caption first, then the four cells that Font adds. The face name gets the
// widest cell.
constexpr ZylPROPERTY_COLSPLITRATE kFontSplit{{0.2F, 0.25F, 0.15F, 0.15F, 0.15F}};
constexpr ZylPROPERTY_COLSPLITRATE kCellSplit{{0.2F, 0.2F, 0.2F, 0.2F, 0.2F}};
constexpr ZylPROPERTY_COLSPLITRATE kScrollSplit{{0.24F, 0.19F, 0.19F, 0.19F, 0.19F}};

// Number formats: most characters, decimals, maximum, minimum.  The lock delay and the pre-set warning take
// as many characters as their maximum has.
constexpr ZylPROPERTY_FORMAT kRowSpacing{2, 0, 30, 0};
// The fields read as five characters, no decimals, at most 90000, at least 20; the maximum comes
// before the minimum.
constexpr ZylPROPERTY_FORMAT kLockSeconds{5, 0, 90000, 20};
constexpr ZylPROPERTY_FORMAT kBatchMax{6, 0, 999900, 100};
constexpr ZylPROPERTY_FORMAT kBatchMin{6, 0, 100000, 100};
constexpr ZylPROPERTY_FORMAT kBatchCount{3, 0, 500, 1};
constexpr ZylPROPERTY_FORMAT kSplitQuantity{8, 0, 1000000, 100};
constexpr ZylPROPERTY_FORMAT kWarnSeconds{9, 0, 100000000, 15};
// One decimal place: the largest value, written 1000.0, fills the six characters exactly.
constexpr ZylPROPERTY_FORMAT kRate{6, 1, 1000, 0};
constexpr ZylPROPERTY_FORMAT kFee{6, 0, 1000, 0};

// The caption of a row that goes on with the items of the row above.
constexpr char kGoOn[] = "    ";

// Pairs a cell caption with the address of the live colour setting it edits. The pointer is
// borrowed, so the setting has to stay in place while the page exists.
struct ColorCell {
  const char* caption;
  COLORREF* value;
};

struct FlagCell {
  const char* caption;
  BYTE* flag;
};

// Adds the page's items to the view; the view numbers the rows of each group.
class OptionPages {
 public:
  // Keeps references only. The object can be dropped once the pages are added, because the items
  // point at the settings and not at this builder.
  OptionPages(CKestro_FunView& view, KestroSettings& settings) : m_view(view), m_settings(settings) {}

  // The frame may be null; it matters only to AddControlOptions, which then leaves out the toolbar
  // rows.
  void AddFramePage(CKestro_SuperFrameWnd* frame) {
    KestroSettings& s = m_settings;
    m_view.SetPropertyData(kFramePage, "框架", -1, -1, -1);
    // Column shares are set per group before its rows are added; the font group needs its own
    // because its cells differ in width.
    m_view.SetPropertyListColSplit(kFramePage, kColorGroup, &kCellSplit);
    m_view.SetPropertyListColSplit(kFramePage, kFontGroup, &kFontSplit);
    m_view.SetPropertyListColSplit(kFramePage, kOptionGroup, &kCellSplit);
    m_view.SetPropertyData(kFramePage, "颜色字体", kColorGroup, -1, -1);
    Colors(kFramePage, kColorGroup, 0, "窗口颜色", {{"功能树前景", &s.m_clrTreeText}});
    Colors(kFramePage, kColorGroup, 1, "标题颜色",
           {{"系统名称", &s.m_clrTitleSystem},
            {"买委托", &s.m_clrTitleBuy},
            {"卖委托", &s.m_clrTitleSell},
            {"其它", &s.m_clrTitleOther}});
    Colors(kFramePage, kColorGroup, 2, "状态颜色",
           {{"请求", &s.m_clrStatusRequest},
            {"应答", &s.m_clrStatusAnswer},
            {"出错", &s.m_clrStatusError},
            {"说明", &s.m_clrStatusNote}});
    Colors(kFramePage, kColorGroup, 3, "提示颜色",
           {{"买提示", &s.m_clrPromptBuy}, {"卖提示", &s.m_clrPromptSell}, {"其它提示", &s.m_clrPromptOther}});
    Font(0, "功能标题", s.m_fontTitle);
    Font(1, "状态字体", s.m_fontStatus);
    Font(2, "系统名称", s.m_fontSystem);
    Font(3, "功能菜单", s.m_fontMenu);
    // Row 4 continues the menu font of row 3: its caption is blank and its one cell holds the menu
    // mode, which has no place among the four font cells.
    m_view.SetPropertyData(kFramePage, kGoOn, kFontGroup, 4, -1);
    Item(kFontGroup, 4, 0, "菜单模式", kZylPropCheck, 0, &s.m_nMenuMode);
    Font(5, "提示字体", s.m_fontPrompt);
    Font(6, "功能树", s.m_fontTree);
    AddControlOptions(frame);
  }

  void AddListPage() {
    KestroSettings& s = m_settings;
    m_view.SetPropertyData(kListPage, "列表设置", -1, -1, -1);
    m_view.SetPropertyListColSplit(kListPage, kListGroup, &kCellSplit);
    m_view.SetPropertyListColSplit(kListPage, kScrollGroup, &kScrollSplit);
    m_view.SetPropertyData(kListPage, "列表", kListGroup, -1, -1);
    Colors(kListPage, kListGroup, 0, "余额余股",
           {{"盈利", &s.m_clrHoldProfit},
            {"亏损", &s.m_clrHoldLoss},
            {"持仓", &s.m_clrHoldHolding},
            {"其它", &s.m_clrHoldOther}});
    Colors(kListPage, kListGroup, 1, "查询记录",
           {{"买入", &s.m_clrQueryBuy},
            {"卖出", &s.m_clrQuerySell},
            {"撤销", &s.m_clrQueryCancel},
            {"其它", &s.m_clrQueryOther}});
    Colors(kListPage, kListGroup, 2, "银证转帐",
           {{"转入", &s.m_clrBankIn}, {"转出", &s.m_clrBankOut}, {"其它", &s.m_clrBankOther}});
    Colors(kListPage, kListGroup, 3, "开放基金",
           {{"认购", &s.m_clrFundSubscribe},
            {"申购", &s.m_clrFundPurchase},
            {"赎回", &s.m_clrFundRedeem},
            {"其它", &s.m_clrFundOther}});
    // An empty caption at row 4 separates the colour rows from the template's rows below.
    m_view.SetPropertyData(kListPage, "", kListGroup, kListSetFirstRow - 1, -1);
    // The shared template adds its own rows from row 5 on. The flags ask for fonts, colours and
    // options together, matching the three bound objects passed before them.
    CZylResourceTemplate::SetPropertyInfo(
        &m_view, kListPage, kListGroup, kListSetFirstRow, &s.m_ListFonts, &s.m_ListColors, &s.m_ListSet,
        CZylResourceTemplate::kListFonts | CZylResourceTemplate::kListColors | CZylResourceTemplate::kListOptions);
    m_view.SetPropertyData(kListPage, "选项", kScrollGroup, -1, -1);
    // The scroll group has nothing else in it, so the template's rows start at 0 here.
    CZylResourceTemplate::SetPropertyInfo(&m_view, kListPage, kScrollGroup, 0, &s.m_ScrollColors);
  }

 private:
  // Rows 0 to 10 have fixed numbers; from 11 on a running counter is used, because the three
  // toolbar rows exist only with a frame. With one, the rates take rows 14 to 19 and the two fees
  // 20 and 21; without one, the rates start at 11 and the last fee is at 18.
  void AddControlOptions(CKestro_SuperFrameWnd* frame) {
    KestroSettings& s = m_settings;
    constexpr int g = kOptionGroup;
    m_view.SetPropertyData(kFramePage, "控制选项", g, -1, -1);
    Item(g, 0, -1, "显示功能树", kZylPropCheck, 0, &s.m_bShowFunTree);
    Number(g, 1, -1, "功能树行距:", &s.m_nTreeRowHeight, kRowSpacing, "行与行之间的距离(0到30之间)");
    Number(g, 2, -1, "自动锁屏:", &s.m_nAutoLockSeconds, kLockSeconds, "不进行操作，系统会锁屏当前帐号(20-90000秒)");
    // A label edits nothing, so its binding is null. The two choices after it share one field and
    // carry the values 0 and 1.
    Item(g, 3, -1, "从别处已登录,启用时锁屏控制", kZylPropLabel, 0, nullptr);
    Item(g, 3, 1, "不锁屏", kZylPropChoice, 0, &s.m_bLockOnRemoteLogin);
    Item(g, 3, 2, "锁屏", kZylPropChoice, 1, &s.m_bLockOnRemoteLogin);
    Number(g, 4, -1, "批量委托单笔上限:", &s.m_nBatchMax, kBatchMax,
           "进行批量买卖时，单笔委托上限，超过此数系统将拆成小单发送(100-999900)");
    Number(g, 5, -1, "批量委托单笔下限:", &s.m_nBatchMin, kBatchMin, "进行批量买卖时，单笔委托最小值(100-100000)");
    Number(g, 6, -1, "批量委托最多笔数:", &s.m_nBatchMaxCount, kBatchCount, "进行批量买卖时，每次分单最多笔数(1-500)");
    Item(g, 7, -1, "拆单方式", kZylPropLabel, 0, nullptr);
    Item(g, 7, 0, "随机", kZylPropChoice, 0, &s.m_nSplitMode);
    m_view.SetPropertyData(kFramePage, kGoOn, g, 8, -1);
    // This choice belongs with the one on row 7: both bind m_nSplitMode, with values 0 and 1. It
    // sits on a row of its own so that the quantity it needs can stand beside it.
    Item(g, 8, 0, "指定", kZylPropChoice, 1, &s.m_nSplitMode);
    Number(g, 8, 1, "每笔数量：", &s.m_nSplitQuantity, kSplitQuantity, "进行买卖时，分单的数量要在100-1000000之间。");
    Item(g, 9, -1, "预设响铃", kZylPropCheckCell, 0, &s.m_bPreOrderRing);
    Number(g, 9, 0, "提前报警时间(秒):", &s.m_nPreOrderLeadSeconds, kWarnSeconds, "预设委托倒计时(秒)响铃");
    Item(g, 10, -1, "买卖习惯", kZylPropLabel, 0, nullptr);
    Item(g, 10, 0, "先数量后价格", kZylPropChoice, 0, &s.m_nEntryOrder);
    Item(g, 10, 1, "先价格后数量", kZylPropChoice, 1, &s.m_nEntryOrder);
    int row = 11;
    if (frame) {
      // These items point into the frame's own arrays, not into the settings, so the frame too
      // must outlive the pages.
      BYTE* show = frame->m_arrToolShow;
      BYTE* enable = frame->m_arrToolEnable;
      // The slots are not consecutive: index 3 is passed over and the function tree uses index 4.
      // ApplyToolbarVisibility reads the same numbers, so a slot must be changed in both places.
      Flags(row++, "工具条选项", {{"锁屏", &show[0]}, {"增加", &show[1]}, {"退出", &show[2]}, {"功能树", &show[4]}});
      Flags(row++, kGoOn,
            {{"买入", &enable[0]}, {"卖出", &enable[1]}, {"余额余股", &enable[2]}, {"当日委托", &enable[3]}});
      Flags(row++, kGoOn, {{"当日成交", &enable[4]}, {"返回", &enable[5]}, {"刷新", &enable[6]}, {"输出", &enable[7]}});
    }
    Decimal(row++, "买股票费率(‰):", &s.m_dBuyFeeRate, "买股票费率的值区间(0-1000)");
    Decimal(row++, "卖股票费率(‰):", &s.m_dSellFeeRate, "卖股票费率的值区间(0-10000)");
    Decimal(row++, "申购手续费(‰):", &s.m_dPurchaseFeeRate, "申购手续费的值区间(0-1000)");
    Decimal(row++, "赎回手续费(‰):", &s.m_dRedeemFeeRate, "赎回手续费的值区间(0-1000)");
    Decimal(row++, "买印花税(‰):", &s.m_dBuyStampDuty, "买印花税的值区间(0-1000)");
    Decimal(row++, "卖印花税(‰):", &s.m_dSellStampDuty, "卖印花税的值区间(0-1000)");
    Number(g, row++, -1, "过户费(千股/元):", &s.m_nTransferFee, kFee, "");
    // The last row uses the counter without advancing it; a row added after it needs the increment
    // here.
    Number(g, row, -1, "最低手续费:", &s.m_nMinFee, kFee, "最低手续费的值区间(0-1000000)");
  }

  // The field's pointer type converts to the binding, so one helper serves integers, bytes, text
  // and the null of a label. It passes no number format and no help text.
  void Item(int group, int row, int column, const char* caption, int kind, int choice, zylfc::PropertyBinding bound) {
    m_view.SetPropertyData(kFramePage, caption, group, row, column, kind, choice, bound, nullptr, "");
  }
  // The format is handed on by address. Callers pass the constants above, which live as long as
  // the program; a local format would not be sure to last.
  void Number(int group, int row, int column, const char* caption, int* value, const ZylPROPERTY_FORMAT& format,
              const char* help) {
    m_view.SetPropertyData(kFramePage, caption, group, row, column, kZylPropInteger, 0, value, &format, help);
  }
  void Decimal(int row, const char* caption, double* value, const char* help) {
    m_view.SetPropertyData(kFramePage, caption, kOptionGroup, row, -1, kZylPropDecimal, 0, value, &kRate, help);
  }
  // Column -1 carries the row caption, and the cells count up from 0 in list order. With four
  // cells a row fills the five shares of kCellSplit.
  void Colors(int page, int group, int row, const char* caption, std::initializer_list<ColorCell> cells) {
    m_view.SetPropertyData(page, caption, group, row, -1);
    int column = 0;
    for (const ColorCell& cell : cells)
      m_view.SetPropertyData(page, cell.caption, group, row, column++, kZylPropColor, 0, cell.value, nullptr, "");
  }
  void Flags(int row, const char* caption, std::initializer_list<FlagCell> cells) {
    m_view.SetPropertyData(kFramePage, caption, kOptionGroup, row, -1);
    int column = 0;
    for (const FlagCell& cell : cells) Item(kOptionGroup, row, column++, cell.caption, kZylPropCheckCell, 0, cell.flag);
  }
  // Takes the font by non-const reference because its members are bound for editing; passing a
  // copy would leave the items pointing at a dead object.
  void Font(int row, const char* caption, tagKestroFont& font) {
    m_view.SetPropertyData(kFramePage, caption, kFontGroup, row, -1);
    Item(kFontGroup, row, 0, "字体名称", kZylPropFontFace, 0, font.szFace);
    Item(kFontGroup, row, 1, "字体大小", kZylPropFontSize, 0, &font.nHeight);
    Item(kFontGroup, row, 2, "加粗", kZylPropBold, 0, &font.bBold);
    Item(kFontGroup, row, 3, "斜体", kZylPropItalic, 0, &font.bItalic);
  }

  CKestro_FunView& m_view;
  KestroSettings& m_settings;
};

constexpr int kPropertyLanguageGroup = 4003;
constexpr int kPropertyLanguageKey = 1;
constexpr char kPropertyName[] = "委托交易";

}  // namespace
}  // namespace kestro

using namespace kestro;

void CKestro_FunView::ShowOptions() { CZylDataChannelCtrl::ActivePropertyPage(this, 1, 0, 0); }

int CKestro_FunView::OnSetPropertyInfo() {
  // Pages are rebuilt from nothing on each call, so items from an earlier call, with their old
  // pointers, do not remain beside the new ones.
  DeleteAllPropertyPages();
  RegisterPropertyLanguageKeyID(kPropertyLanguageGroup, kPropertyLanguageKey, kPropertyName);
  // Without the resource object there is nothing to bind, so the view ends up with no pages, yet
  // the result is still 1.
  if (!g_pKestroResource) return 1;
  OptionPages pages(*this, *g_pKestroResource);
  pages.AddFramePage(g_pKestroFrame);
  pages.AddListPage();
  return 1;
}

// Page and caption are ignored: whichever item changed, the same full set of effects is applied
// again.
int CKestro_FunView::OnChangePropertyItemInfo(int /*page*/, LPCSTR /*caption*/) {
  if (CZylView_Archives* archives = ConnectionsView()) {
    POSITION pos = archives->GetFirstArchivesWndPosition();
    while (pos)
      if (auto* session = dynamic_cast<CZylWnd_TreeGroup*>(archives->GetNextArchivesWnd(pos))) session->SetTreeFont();
    const BOOL show = CurrentSettings().m_bShowFunTree ? TRUE : FALSE;
    // Both sides are reduced to true or false first, since any non-zero BOOL means visible.
    // ShowView is called only on a real difference, so editing an unrelated option leaves the view
    // alone.
    if (g_pKestroFrame && (archives->IsWindowVisible() != FALSE) != (show != FALSE))
      g_pKestroFrame->ShowView(archives, show);
  }
  ApplyToolbarVisibility();
  // Comes after the edit has already reached the bound settings, so the values written include it.
  if (g_pKestroResource) g_pKestroResource->WriteTradeIni(1);
  PostProcessor(kProcessorViewActivated, 0);
  if (g_pKestroFrame) g_pKestroFrame->SetDocumentModify(TRUE);
  return 1;
}
