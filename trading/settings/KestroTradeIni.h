// The section "SYSTRADE" of the trading control's settings file: the saved connection record and the
// order-split and entry settings.  The control names the file (code -14); the section is each user's own, so it
// lives in his folder's copy of that file (TradeSectionPath), and a workbench users share never shows one user's
// accounts or stored password to the next.  The control keeps the password's stored form (code -16); the plug-in
// passes the password through it and never writes it in the clear.
//
// The file is created readable by its owner only, and a password is kept only while the record's
// "save the password" flag is set.  A value that is too long is cut to its field, a malformed number reads as
// its key's default.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/KestroTradeCtrl.h"
#include "settings/KestroSettings.h"

namespace kestro {

inline constexpr char kTradeSection[] = "SYSTRADE";

// What the section holds besides the settings: the saved connection, when it names a server.
struct TradeSection {
  bool read = false;  // false when the control names no file: nothing was read
  std::optional<tagTradeConnect> connect;
};

// Where the section is: the file the control names, by its name, in the folder of the user logged in
// (CZylDataChannelCtrl::GetUserDocumentPath); empty without either, or when the name is no plain file name.
CString TradeSectionPath(const CKestro_TradeCtrl& control);
// Reads the section of the user's copy into settings (the five split and entry members) and answers the saved
// connection.  Without a path (no file from the control, no user) nothing is read and settings stay as they are.
// A section in the control's own file, which every user reads, is nobody's: it is removed from there, unread.
TradeSection ReadTradeSection(const CKestro_TradeCtrl& control, KestroSettings& settings);
// Writes the section: the connection's keys when there is one, then the five split and entry keys, all in one
// replacement of the file (all written or none); with flush the control is told (code -15) after.  False without
// a path or when the keys can't be written.
bool WriteTradeSection(const CKestro_TradeCtrl& control, const tagTradeConnect* connect,
                       const KestroSettings& settings, bool flush);

// "营业部选择名称": the eight row fields joined by '#' (each ended by one), the port in decimal.  A '#' or a
// line break inside a field is written as a blank, so the fields always read back in their places.
std::string JoinServerRow(const tagTradeServerRow& row);
// The first eight '#'-separated fields into a zeroed row, each cut to its member; an empty field leaves its
// member zero, a port that is no number reads as 0.
tagTradeServerRow SplitServerRow(std::string_view text);

// The whole text as a decimal number within int; nullopt for an empty text, other characters or overflow.
std::optional<int> ParseDecimal(std::string_view text);

// Makes the file at a Windows path readable and writable by its owner only, creating it empty when it is
// missing; the atomic replacement of the profile and saved-data writers keeps that mode.  False when the file
// can't be made or changed.
bool KeepPrivate(const char* path);

}  // namespace kestro
