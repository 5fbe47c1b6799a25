/*
 * Turns typed calls into the control's single ResourceData entry, packing ids, addresses and flags
 * into wParam and lParam and passing typed buffers as char*. The methods go through Call, which
 * absorbs a missing control; the static SetPluginTitle instead goes by module name through the
 * data channel and needs no object. The only state is the pointer taken by Find, so answers come
 * from the control at each call. Buffer sizes are bytes for texts and record counts for Read,
 * ConnectionIds and Holders.
 */
#include "core/KestroTradeCtrl.h"

#include <array>

#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylResource.h"

namespace {

// kRegisterNotify and kUnregisterNotify, kSend and kRead pass a block's address as wParam.
WPARAM Address(const void* block) { return reinterpret_cast<WPARAM>(block); }

// Keeps the sign: -1, which IsLoggedIn accepts, becomes a WPARAM with all bits set and turns back
// into -1 when cast to int.
WPARAM Id(int connectId) { return static_cast<WPARAM>(static_cast<LPARAM>(connectId)); }

}  // namespace

// The pointer is a snapshot and isn't owned. An object made while the control was missing stays
// empty until its holder calls Find again.
CKestro_TradeCtrl CKestro_TradeCtrl::Find() {
  return CKestro_TradeCtrl(CZylDataChannelCtrl::GetResourceClass(kModuleName));
}

int CKestro_TradeCtrl::Call(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length) const {
  // A 0 from here looks the same as a 0 answered by the control; callers that must tell them apart
  // ask IsPresent().
  if (m_pControl == nullptr) return 0;
  return m_pControl->ResourceData(code, wParam, lParam, buffer, length, nullptr);
}

int CKestro_TradeCtrl::GetPartners(char* buffer, int length) const {
  return Call(tradectrl::kPartners, 0, 0, buffer, length);
}

// wParam picks the direction: 0 to the stored form, 1 back to clear text. A missing control gives
// 0, hence false, with the buffer untouched.
bool CKestro_TradeCtrl::ToStoredPassword(char* buffer, int length) const {
  return Call(tradectrl::kPasswordForm, 0, 0, buffer, length) > 0;
}

bool CKestro_TradeCtrl::ToClearPassword(char* buffer, int length) const {
  return Call(tradectrl::kPasswordForm, 1, 0, buffer, length) > 0;
}

int CKestro_TradeCtrl::SettingsRewritten() const { return Call(tradectrl::kSettingsRewritten, 0, 0, nullptr, 0); }

CString CKestro_TradeCtrl::SettingsPath() const {
  // Call's result isn't needed: the zeroed array reads as an empty path when nothing is written,
  // and the NUL forced into the last byte bounds a text that fills all 256, at the cost of its
  // last character.
  std::array<char, 256> path{};
  Call(tradectrl::kSettingsPath, 0, 0, path.data(), static_cast<int>(path.size()));
  path.back() = '\0';
  return CString(path.data());
}

int CKestro_TradeCtrl::SetPluginTitle(int viewId, const CString& title) {
  // The channel takes a writable char*, so a copy is passed and the caller's title can't change.
  // The length counts the NUL: "Kestro" goes as 7.
  CString copy = title;
  return CZylDataChannelCtrl::GetResourceData(kModuleName, tradectrl::kPluginTitle, static_cast<WPARAM>(viewId), 0,
                                              copy.GetBuffer(), copy.GetLength() + 1, nullptr);
}

int CKestro_TradeCtrl::Logout(int connectId) const { return Call(tradectrl::kLogout, Id(connectId), 0, nullptr, 0); }

int CKestro_TradeCtrl::ReadyForLogin(int connectId) const {
  return Call(tradectrl::kReadyForLogin, Id(connectId), 1, nullptr, 0);
}

int CKestro_TradeCtrl::GetConnection(int connectId, tagTradeConnect* record) const {
  return Call(tradectrl::kConnectionRecord, Id(connectId), 0, reinterpret_cast<char*>(record), sizeof(tagTradeConnect));
}

int CKestro_TradeCtrl::RegisterNotify(tagTradeNotifyReg* registration) const {
  return Call(tradectrl::kRegisterNotify, Address(registration), 0, nullptr, 0);
}

int CKestro_TradeCtrl::UnregisterNotify(HWND window) const {
  // The handle's own value is passed, not the address of a variable holding it.
  return Call(tradectrl::kUnregisterNotify, Address(window), 0, nullptr, 0);
}

int CKestro_TradeCtrl::ScreenLock(int connectId, bool locked) const {
  return Call(tradectrl::kScreenLock, Id(connectId), locked ? 1 : 2, nullptr, 0);
}

int CKestro_TradeCtrl::NewConnection(tagTradeConnect* record) const {
  return Call(tradectrl::kNewConnection, Address(record), 0, nullptr, 0);
}

int CKestro_TradeCtrl::DeleteConnection(int connectId) const {
  return Call(tradectrl::kDeleteConnection, Id(connectId), 0, nullptr, 0);
}

// Both blocks travel as bare addresses, so the compiler can't check that request has the type the
// block announces; both must stay alive during the call.
int CKestro_TradeCtrl::Send(tagTradeSendReq* block, const void* request) const {
  return Call(tradectrl::kSend, Address(block), reinterpret_cast<LPARAM>(request), nullptr, 0);
}

int CKestro_TradeCtrl::Read(tagTradeReadReq* block, void* destination, int most) const {
  return Call(tradectrl::kRead, Address(block), 0, static_cast<char*>(destination), most);
}

int CKestro_TradeCtrl::GiveUp(int connectId, int number) const {
  return Call(tradectrl::kGiveUp, Id(connectId), number, nullptr, 0);
}

int CKestro_TradeCtrl::ConnectionCount() const { return Call(tradectrl::kConnectionCount, 0, 0, nullptr, 0); }

// Shares its code with ConnectionCount; the buffer makes the difference. The result counts the
// connections, not the ids copied: with 5 connections and most 3, three ids are filled and 5
// returned, so bound loops by the smaller.
int CKestro_TradeCtrl::ConnectionIds(int* ids, int most) const {
  return Call(tradectrl::kConnectionCount, 0, 0, reinterpret_cast<char*>(ids), most);
}

int CKestro_TradeCtrl::IsLoggedIn(int connectId) const {
  return Call(tradectrl::kLoggedIn, Id(connectId), 0, nullptr, 0);
}

int CKestro_TradeCtrl::NewDefaultConnection() const { return Call(tradectrl::kDefaultConnection, 0, 0, nullptr, 0); }

// lParam 1 stores, 0 copies back. The control is told no length, so text must carry its own NUL.
int CKestro_TradeCtrl::StoreConnectionText(int connectId, const char* text) const {
  return Call(tradectrl::kConnectionText, Id(connectId), 1, const_cast<char*>(text), 0);
}

int CKestro_TradeCtrl::CopyConnectionText(int connectId, char* buffer, int length) const {
  return Call(tradectrl::kConnectionText, Id(connectId), 0, buffer, length);
}

int CKestro_TradeCtrl::BeforeBranchQuery(int connectId) const {
  // Lives on the stack, so its address is good for this call only.
  int one = 1;
  return Call(tradectrl::kBeforeBranchQuery, Id(connectId), 1, reinterpret_cast<char*>(&one), sizeof one);
}

int CKestro_TradeCtrl::ClientModuleCount() const { return Call(tradectrl::kClientModules, 0, 0, nullptr, 0); }

int CKestro_TradeCtrl::PassesOnForeignTraffic() const {
  return Call(tradectrl::kPassOnForeignTraffic, 0, 0, nullptr, 0);
}

int CKestro_TradeCtrl::SetClientTag(int connectId, const char* tag) const {
  return Call(tradectrl::kClientTag, Id(connectId), 1, const_cast<char*>(tag), 0);
}

int CKestro_TradeCtrl::State(int connectId) const { return Call(tradectrl::kState, Id(connectId), 0, nullptr, 0); }

// most counts records, so the size of one goes along in lParam.
int CKestro_TradeCtrl::Holders(int connectId, tagAns_Fun1020_Ext* buffer, int most) const {
  return Call(tradectrl::kHolders, Id(connectId), sizeof(tagAns_Fun1020_Ext), reinterpret_cast<char*>(buffer), most);
}
