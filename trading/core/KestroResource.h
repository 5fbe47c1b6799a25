// The trading plug-in's resource object: the host creates it from the class the library registers as
// "Kestro" (module/KestroModule.cpp) and drives it (zylfc/ZylResource.h) in this order: OnCreate,
// OnInitResource (the host then makes the frame in its dock container), OnZylQorServerSet, OnOpenUserDocument,
// ..., OnBeforeCloseUserDocument, OnCloseUserDocument; the object is deleted before ReleaseResource_DLL.
//
// It owns every trading setting (settings/KestroSettings.h), the saved and current connection records, the
// host's account for an automatic login and the trading servers of the login answer.  Every window reads it
// through g_pKestroResource, valid from OnCreate on.  Other modules get nothing from it through the
// resource-data channel.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <cstddef>
#include <memory>

#include "settings/KestroSettings.h"
#include "tradectrl/TradeCtrl.h"
#include "zylfc/ZylResource.h"

class CDC;

#pragma pack(push, 1)
// A trading server of the login answer (304 bytes): the branch pick dialog's rows and result.
struct tagTradeServer {
  char IP[100];
  char Name[200];
  int Port;
};
#pragma pack(pop)
static_assert(sizeof(tagTradeServer) == 304);
static_assert(offsetof(tagTradeServer, Name) == 100 && offsetof(tagTradeServer, Port) == 300);

class CKestro_Resource : public CZylResource, public KestroSettings {
  DECLARE_DYNCREATE(CKestro_Resource)

 public:
  CKestro_Resource();
  ~CKestro_Resource() override;

  // Becomes the plug-in-wide resource and loads the module, spare and session icons again.
  int OnCreate() override;
  // Tells the trading control the dock view's title and registers the dock view 4504 (the frame).
  int OnInitResource() override;
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;
  // The trading servers of the login answer (see m_pServers); without an answer only m_bServerSettings
  // changes.
  void OnZylQorServerSet(CQorNode* loginAnswer, int reserved) override;
  // Reads the SYSTRADE section; the frame serves the new user (registers with the control again).
  int OnOpenUserDocument() override;
  // Each session saves its pre-set orders into the user's folder; a save that fails is told and asked about.
  int OnBeforeCloseUserDocument() override;
  // The frame closes the user's sessions (CKestro_SuperFrameWnd::CloseForDocument: connections closed,
  // sessions dropped, unregistered), the SYSTRADE section is written into his folder (without telling -15) and
  // his connection records are forgotten (ForgetConnections).
  int OnCloseUserDocument() override;

  // The SYSTRADE section of the user's copy of the trading control's file (kestro::TradeSectionPath): the saved
  // connection (m_pConnect) and the split and entry settings.  Without the control, its file or a user nothing
  // is read (and no saved connection is kept) or written.
  void ReadTradeIni();
  void WriteTradeIni(int flush);
  // The saved and the current connection record (accounts, a password) are nobody's until the next login.
  void ForgetConnections();

  // Replaces the saved connection records by count records (none for 0).
  void SetConnects(const tagTradeConnect* records, int count);

  // An etched frame of two rectangles, the top edges leaving a gap for the title, which is drawn in the
  // prompt font and colour; length other than the title's own is taken from the text.
  void DrawTitleFrame(CDC* dc, int left, int top, int right, int bottom, const char* title, int length) const;

  int m_nEdition = 0;       // the host's edition (OEM information 0)
  int m_bQuietMode = 0;     // the workbench's application value 81, read by the frame
  int m_bHasConnect = 0;    // the number of saved connection records
  std::unique_ptr<tagTradeConnect[]> m_pConnect;
  tagTradeConnect m_CurConnect{};
  int m_bServerSettings = 0;  // 1 after a login answer arrived, 0 after a call without one
  // The servers of type "WTServer" (every service under interface languages other than simplified Chinese).
  std::unique_ptr<tagTradeServer[]> m_pServers;
  int m_nServerCount = 0;
  int m_bServerChosen = 0;
  int m_bConnectSaved = 1;
  char m_szHostLoginType[4] = {};
  char m_szHostAccount[16] = {};
  char m_szHostPassword[32] = {};  // in memory only
  char m_szHostMarket[4] = {};
};

extern CKestro_Resource* g_pKestroResource;

namespace kestro {

// The interface language of the host; 936 is simplified, 950 traditional Chinese.
int InterfaceLanguage();

}  // namespace kestro
