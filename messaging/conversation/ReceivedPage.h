// The markup of the received-message page: message lines, the file-copy control that stands in for a file
// link, the offline-message count line, and the file transfers the page offers.
//
// Every name and time put into a line is HTML-escaped; message texts are the caller's, already cleaned.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "win/cstring.h"

// One file offered on the page, item n of its file-copy controls: the page's elements "DOcxFileCopy<n>",
// "DOcxHrefCancel<n>", "DOcxHrefAccept<n>" and "DOcxHrefSavoth<n>" belong to it.
struct FILE_COPY_ITEM {
  CString strPeerPath;   // the file's path on the sender's disk; "Over" once the transfer finished
  CString strLocalPath;  // where the file is received; empty until the user accepts it
  int nSize = 0;         // bytes
  int nItem = 0;         // n
  int bOwn = 0;          // 1 when this user offers the file
};

namespace murmelo {

// A file link as the sender's editor writes it: "app:hfile(UserID:<user id>)[<path>]".
struct FileLink {
  CString strUserId;
  CString strPath;  // entities decoded
};

// The file link that href (an anchor's href value, "app:" included) holds; nothing for any other text or a
// link without a user id or a path.
std::optional<FileLink> ParseFileLink(std::string_view href);

// A text put into a line as text: & < > " ' as their entities.
CString EscapedText(const CString& text);
// Seconds since 1970 as the local time "%Y-%m-%d %H:%M:%S"; empty when it has no local date.
CString MessageTimeText(int seconds);

// One line of the page: "<div class=mine|other><name> (<time>):<tag><p><text></p></div>".  The time is
// escaped; name, tag and text are markup and go as they are.
CString MessageLine(bool mine, const CString& name, const CString& time, const CString& tag, const CString& text);

// The line with every file-copy anchor (an <a> whose id is "FileCopyStyle", any case, holding a file link
// and the size text "文件大小：<n>字节") replaced by the file-copy control of a new item, numbered on from
// items.size() and appended to items.  An anchor without a size above 0, or whose link can't be read,
// stays as it is.
CString ConvertFileLinks(const CString& line, bool own, const CString& peerNickname,
                         std::vector<FILE_COPY_ITEM>& items);

// The control of an item: the OBJECT with its parameters and the paragraph of its links.
CString FileCopyMarkup(const FILE_COPY_ITEM& item, const CString& peerNickname);

// The element ids of item n's control and links.
CString FileCopyElementId(LPCSTR kind, int item);
inline constexpr char kFileCopyControl[] = "DOcxFileCopy";
inline constexpr char kCancelLink[] = "DOcxHrefCancel";
inline constexpr char kAcceptLink[] = "DOcxHrefAccept";
inline constexpr char kSaveAsLink[] = "DOcxHrefSavoth";

// "<p><b>您共收到<font color=red><count>条离线消息</font>".
CString OfflineCountLine(int count);

}  // namespace murmelo
