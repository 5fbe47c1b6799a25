// The trading plug-in's one door to "ZylTradCtrl" (tradectrl/TradeCtrl.h): a call per control code, on the
// control's resource object as the host has it.  A missing control (the host has no "ZylTradCtrl") answers
// every call with 0 and changes nothing, so the frame, the function view and the sessions each hold one and
// ask IsPresent() where the difference matters.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "tradectrl/TradeCtrl.h"
#include "win/cstring.h"

class CZylResource;

class CKestro_TradeCtrl {
 public:
  static constexpr char kModuleName[] = "ZylTradCtrl";

  // The control as the host has it now (CZylDataChannelCtrl::GetResourceClass).
  static CKestro_TradeCtrl Find();
  explicit CKestro_TradeCtrl(CZylResource* control = nullptr) : m_pControl(control) {}

  bool IsPresent() const { return m_pControl != nullptr; }
  CZylResource* Resource() const { return m_pControl; }

  // -18: the partner records, 40 bytes each, into buffer (length bytes); the number of records.
  int GetPartners(char* buffer, int length) const;
  // -16: the password text in buffer converted in place, to its settings-file form or back to clear text.
  // True only when the control answered that it converted it (a positive result): on false the buffer may
  // still hold the clear text and must not be stored.
  bool ToStoredPassword(char* buffer, int length) const;
  bool ToClearPassword(char* buffer, int length) const;
  // -15: the "SYSTRADE" section was rewritten.
  int SettingsRewritten() const;
  // -14: the path of the settings file holding "SYSTRADE"; empty when the control names none.
  CString SettingsPath() const;
  // -11: the plug-in's title (through CZylDataChannelCtrl::GetResourceData, as the host routes it).
  static int SetPluginTitle(int viewId, const CString& title);

  int Logout(int connectId) const;
  int ReadyForLogin(int connectId) const;
  // 4: the connection's record into a zeroed record; 1 when filled.
  int GetConnection(int connectId, tagTradeConnect* record) const;
  int RegisterNotify(tagTradeNotifyReg* registration) const;
  int UnregisterNotify(HWND window) const;
  // 7: locked true tells lParam 1, false 2.
  int ScreenLock(int connectId, bool locked) const;
  // 8: a new connection id, negative on failure.
  int NewConnection(tagTradeConnect* record) const;
  int DeleteConnection(int connectId) const;
  // 10: non-zero when the request was taken.
  int Send(tagTradeSendReq* block, const void* request) const;
  // 11: with a null destination the number of records of the set, else the number copied (at most most).
  int Read(tagTradeReadReq* block, void* destination, int most) const;
  // 15: nobody waits any more for the request numbered number; 1 when it was in flight.
  int GiveUp(int connectId, int number) const;
  int ConnectionCount() const;
  // 12 with a buffer: the connection ids, at most most of them; the number of connections.
  int ConnectionIds(int* ids, int most) const;
  // 13: connectId -1 asks whether any connection is logged in.
  int IsLoggedIn(int connectId) const;
  // 14: a new connection id to the default server, without a record.
  int NewDefaultConnection() const;
  // 17: the connection's text stored, or copied back into buffer (length bytes).
  int StoreConnectionText(int connectId, const char* text) const;
  int CopyConnectionText(int connectId, char* buffer, int length) const;
  int BeforeBranchQuery(int connectId) const;
  int ClientModuleCount() const;
  int PassesOnForeignTraffic() const;
  int SetClientTag(int connectId, const char* tag) const;
  int State(int connectId) const;
  // 42: with a null buffer the number of shareholder records of the connection, else the number copied.
  int Holders(int connectId, tagAns_Fun1020_Ext* buffer, int most) const;

 private:
  int Call(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length) const;

  CZylResource* m_pControl;
};
