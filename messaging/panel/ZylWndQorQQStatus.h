// The messaging status window in the host's status area: the own presence icon, clicks forwarded to the
// main panel, and the direct-link notices of the network processor.
//
//   double click          kMsgStatusClick (wParam 3) to the main panel
//   right button down     kMsgStatusClick (wParam the key flags) to the main panel
//   kMsgLinkUp 4000       wParam: a peer's net address (char array made with new[], freed here); every
//                         contact row of the user at that address gets its direct-link flag set
//   kMsgLinkDown 4001     the same, the flag cleared; then head command 265 goes to that address
//
// Created, the window becomes the network processor's monitor window, which hears of direct links; destroyed,
// it stops being it and frees the addresses of the link messages it has not handled.
#pragma once

#include "core/ResourceIds.h"
#include "netframe/NetFrameProcessor.h"
#include "win/types.h"
#include "win/wnd.h"

class CZylWndQorQQStatus : public CWnd {
  DECLARE_DYNCREATE(CZylWndQorQQStatus)

 public:
  static constexpr UINT kMsgLinkUp = CZylNetFrameProcessor::kMsgP2PLinkUp;
  static constexpr UINT kMsgLinkDown = CZylNetFrameProcessor::kMsgP2PLinkDown;
  static constexpr UINT kMsgStatusClick = 0x3402;
  static constexpr WPARAM kClickRestore = 3;
  static constexpr int kCmdLinkDown = 265;
  static constexpr int kIconSize = murmelo::kStatusIconSize;
  static constexpr int kIconOffset = 1;

  // The icon is image 0 of the module's bitmap kBitmapStatusIcon.
  CZylWndQorQQStatus();
  ~CZylWndQorQQStatus() override;

  // The icon drawn from now on.  It stays its giver's: the window destroys only the icon it made itself.
  void SetIcon(HICON icon);
  HICON GetIcon() const { return m_hIcon; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  LRESULT OnLinkUp(WPARAM wParam, LPARAM lParam);
  LRESULT OnLinkDown(WPARAM wParam, LPARAM lParam);
  LRESULT OnLButtonDblClk(WPARAM wParam, LPARAM lParam);
  LRESULT OnRButtonDown(WPARAM wParam, LPARAM lParam);
  void OnPaint();

  DECLARE_MESSAGE_MAP()

 private:
  // Sets the direct-link flag of every row of the user at the address; answers whether a row has it.
  static bool SetDirectLink(LPCSTR netAddress, int linked);
  // Frees the addresses of the link messages still queued for the window.
  void DropPendingLinkMessages();
  // Sends the click to the main panel (opened when absent), then the default handling.
  LRESULT ForwardClick(WPARAM wParam);

  HICON m_hIcon = nullptr;
  HICON m_hOwnIcon = nullptr;
};
