// The trading client's settings record: every appearance and behaviour setting with its default.  The
// resource object (core/KestroResource.h) is one; windows read it through g_pKestroResource.
//
// Most members are kept in the user's settings file "Kestro.Set" (settings/KestroSaveData.h); the login and
// order-split members in the section "SYSTRADE" of the trading control's own file (settings/KestroTradeIni.h).
// Members in neither start with their defaults in every run.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"
#include "zylfc/ZylListSet.h"

// A font as the settings keep it (36 bytes, a stored format).
struct tagKestroFont {
  std::int32_t nHeight;  // pixels
  BYTE bBold;            // 1: bold
  BYTE bItalic;
  char szFace[30];       // GBK
};
static_assert(sizeof(tagKestroFont) == 36);
static_assert(offsetof(tagKestroFont, szFace) == 6);

namespace kestro {

// The host's Support switches, in the order the frame reads them (user-definition settings "SupportYZZZ"...).
enum Support : int {
  kSupportYZZZ,
  kSupportOther,
  kSupportDZHPL,
  kSupportCLJY,
  kSupportRZRQ,
  kSupportDZPPL,
  kSupportZHT,
  kSupportZDYZHT,
  kSupportETF,
  kSupportJJ,
  kSupportCount,
};

// The face every default face becomes under the traditional-Chinese interface language.
inline constexpr char kTraditionalFace[] = "Ms Sans Serif";

}  // namespace kestro

struct KestroSettings {
  // Defaults; the default faces follow the interface language (950 replaces the Chinese faces).
  explicit KestroSettings(int language);

  int m_bShowFunTree = 1;
  COLORREF m_clrStatusRequest = 0xFF0000;
  COLORREF m_clrStatusAnswer = 0xFF0000;
  COLORREF m_clrStatusError = 0x0000FF;
  COLORREF m_clrStatusNote = 0x050505;
  COLORREF m_clrTreeText = 0;
  COLORREF m_clrHoldOther = 0xFF4B4B;
  COLORREF m_clrHoldHolding = 0;
  COLORREF m_clrHoldProfit = 0x0000FF;
  COLORREF m_clrHoldLoss = 0xFF0000;
  COLORREF m_clrListSpare[4] = {0x0000FF, 0xFFFFFF, 0x9BFF9B, 0};  // saved, read by no window
  COLORREF m_clrQueryBuy = 0x0000FF;
  COLORREF m_clrQuerySell = 0x008000;
  COLORREF m_clrQueryCancel = 0;
  COLORREF m_clrQueryOther = 0;
  COLORREF m_clrBankIn = 0x0000FF;
  COLORREF m_clrBankOut = 0xFF4B4B;
  COLORREF m_clrBankOther = 0x71B33C;
  COLORREF m_clrFundSubscribe = 0x0000FF;
  COLORREF m_clrFundPurchase = 0xFFFF4B;
  COLORREF m_clrFundRedeem = 0x4BFF4B;
  COLORREF m_clrFundOther = 0;
  COLORREF m_clrPromptBuy = 0x0000C8;
  COLORREF m_clrPromptSell = 0xE10F0F;
  COLORREF m_clrPromptOther = 0;
  COLORREF m_clrTitleSystem = 0x0000FF;
  COLORREF m_clrTitleBuy = 0x0000FF;
  COLORREF m_clrTitleSell = 0x009600;
  COLORREF m_clrTitleOther = 0xFF4B4B;
  tagKestroFont m_fontTree;
  tagKestroFont m_fontPrompt;
  tagKestroFont m_fontStatus;
  tagKestroFont m_fontSystem;
  tagKestroFont m_fontMenu;
  tagKestroFont m_fontTitle;
  int m_nMenuMode = 1;
  int m_nTreeRowHeight = 16;
  ZylFC_ZylSCROLLCOLORSET m_ScrollColors;
  ZylLISTSET_FONT m_ListFonts;
  ZylLISTSET_COLOR m_ListColors;
  ZylLISTSET_SET m_ListSet;
  int m_nLadderLayout = 1;
  int m_nBatchMax = 999900;
  int m_nBatchMin = 1000;
  int m_nBatchMaxCount = 100;
  int m_nAutoLockSeconds = 1200;
  int m_bPreOrderRing = 1;
  int m_nPreOrderLeadSeconds = 45;
  int m_bShowAnswerBox = 1;
  int m_nEntryOrder = 0;
  int m_nTimeOut = 20;
  int m_nOrderHandlerCount = 0;
  int m_bLockOnRemoteLogin = 1;
  int m_bClosing = 0;
  int m_nSplitMode = 0;
  int m_nSplitQuantity = 1000000;
  int m_bQuantityPrompt = 1;
  int m_bCodeListBox = 1;
  double m_dBuyFeeRate = 1.0;
  double m_dSellFeeRate = 1.0;
  int m_nMinFee = 5;
  double m_dBuyStampDuty = 1.0;
  double m_dSellStampDuty = 1.0;
  int m_nTransferFee = 1;
  double m_dPurchaseFeeRate = 1.0;
  double m_dRedeemFeeRate = 1.0;
  int m_bMarketOrder = 1;
  int m_Support[kestro::kSupportCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};

namespace kestro {

// The face a default face takes under language: under 950 "宋体", "黑体" and "楷体_GB2312" become
// kTraditionalFace; every other face, and every face under other languages, stays.
const char* DefaultFace(const char* face, int language);

}  // namespace kestro
