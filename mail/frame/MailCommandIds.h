// Numbers of the mail frame's commands, tool bars, buttons, timer and messages.
#pragma once

#include "win/types.h"

namespace postwick {

// The main tool bar (bitmap strip kMainToolBarBitmap, one 18 x 18 image per button in this order).
constexpr UINT kMainToolBarBitmap = 3163;
constexpr int kToolButtonImageSize = 18;
constexpr UINT kNewMailCommand = 3564;         // "新建"
constexpr UINT kReceiveCommand = 32778;        // "接收" / "停止"
constexpr UINT kMoveCommand = 32779;           // "转移": a drop button, its arrow shows the folder menu
constexpr UINT kDeleteMailCommand = 32780;     // "删除"
constexpr UINT kReplyMailCommand = 32781;      // "回复"
constexpr UINT kForwardMailCommand = 32782;    // "转发"
constexpr UINT kFolderMenuCode = 32785;        // the processor code (and drop command) of the folder menu
constexpr UINT kDownloadHistoryCommand = 32786;  // "补齐"

// The mailbox status bar: one text button.
constexpr UINT kStatusToolBarBitmap = 3565;
constexpr UINT kStatusButton = 3566;

// The folder menu: one item per user folder, kMoveToFolderFirst + visit number; the last id is "更多...".
constexpr UINT kMoveToFolderFirst = 52000;
constexpr int kFolderMenuItems = 19;
constexpr UINT kMoreFoldersCommand = kMoveToFolderFirst + kFolderMenuItems;  // 52019
constexpr UINT kMoveToFolderLast = kMoreFoldersCommand;

// Timer of the frame window that paces the fetching of queued mails.
constexpr UINT_PTR kFetchTimerId = 18;
constexpr UINT kFetchIntervalMs = 1000;

// Language groups of the frame's texts.
constexpr int kLngToolBars = 3008;
constexpr int kLngWords = 3007;
constexpr int kLngPrompts = 3010;
constexpr int kLngStatusBarKey = 3003;  // the status bar's language key

}  // namespace postwick
