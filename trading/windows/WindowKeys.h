// The keys, processor numbers, window types and texts that the trading windows share.
#pragma once

#include "win/gdi_picture.h"
#include "win/geometry.h"
#include "win/types.h"

namespace kestro {

// Accelerators: the flags of a key without modifiers, the key, and its text.
inline constexpr UINT kAcceleratorFlags = 0x8000;
inline constexpr UINT kKeyEscape = 27;
inline constexpr char kExitText[] = "退出";

// The function view's processors the windows raise.
inline constexpr int kProcessorViewSettings = 21029;
inline constexpr int kProcessorEscBack = 32212;
inline constexpr int kProcessorRefreshKey = 32773;

// The start window (no session shown), the main functions panel, and the sell function of its tree.
inline constexpr int kWndTypeStart = 1;
inline constexpr int kWndTypeMainPanel = 3;
inline constexpr int kFunctionSell = 5;

// The margins of a child window within its parent's client area.
inline const CRect kChildRect(10, 10, 10, 10);

// Texts of the message boxes and the status line.
inline constexpr char kNoticeCaption[] = "提示";
inline constexpr char kTimeOutText[] = "请求响应超时...";
// A second order or transfer while the first is neither answered nor given up.
inline constexpr char kOrderPendingText[] = "上一笔委托尚未应答,请稍候...";
inline constexpr char kNoAccountText[] = "没有可选择的资金账号";
// The rule line of the confirmation texts.
inline constexpr char kConfirmRule[] = "━━━━━━━━━━━━━━━━━";

// The account kind of a credit (margin) holder.
inline constexpr char kCreditAccount = '2';
// Shares in a board lot: quantities of stock orders go by it.
inline constexpr int kLot = 100;

// The host's quote data channel: its window names and its quote message.
inline constexpr char kVandData[] = "ZylVandData";
inline constexpr char kVandIndex[] = "ZylVandIndex";
inline constexpr int kVandDataQuote = 0x10000004;
// The pushes the quote channel sends its subscribers.
inline constexpr UINT kPushQuote = 0xF666FFFE;
inline constexpr UINT kPushTrade = 0xF666FFFA;
inline constexpr UINT kPushLevels = 0xF666FFFB;

// Amounts at or below kLeastAmount are no amount; amounts are shown with kAmountDecimals decimals.
inline constexpr double kLeastAmount = 0.0000005;
inline constexpr int kAmountDecimals = 2;

// Fonts and images of the windows.
inline constexpr LONG kBoldWeight = 800;
inline constexpr char kTitleFace[] = "楷体_GB2312";
// The glyph whose extent sizes text cells.
inline constexpr char kGlyph[] = "字";
inline constexpr BYTE kKeyboardIconSize = 32;
// The colour of image lists that shows through.
inline constexpr COLORREF kImageMask = 0xFF00FF;
// How often a window checks its pending request for a time-out.
inline constexpr UINT kTimeOutCheckMs = 3000;

}  // namespace kestro
