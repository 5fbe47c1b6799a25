// The queued server request of the messaging plug-in: a record its builder fills and its queue turns into a
// request body when the request's turn comes.
//
// Every text lives NUL-terminated in a fixed field; a longer text is cut to fit at a character boundary (a
// double-byte GBK character is never split) and the setters report whether the whole text fitted.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

// One path entry: up to ten path parts (the first empty part ends the path) and the value of its leaf.
struct ZUZAVU_PATH_ENTRY {
  static constexpr int kMaxParts = 10;
  static constexpr int kPartSize = 36;
  static constexpr int kValueSize = 256;

  char szParts[kMaxParts][kPartSize] = {};
  char szValue[kValueSize] = {};

  // The number of parts before the first empty one.
  int GetPartCount() const;
};

class CZuZavuNode {
 public:
  static constexpr int kNameSize = 33;
  static constexpr int kRouteSize = 7;
  static constexpr int kErrorPrefixSize = 128;
  static constexpr int kBoxTitleSize = 32;
  static constexpr int kFailureTextSize = 256;
  // m_nLayout: the path entries describe a file list (otherwise the general layout).
  static constexpr int kFileListLayout = 1;

  CZuZavuNode() = default;

  // Appends a path entry: `path` is names joined by "/".  Refused (FALSE, nothing appended) when the path is
  // empty, has an empty name or more than ten names; a name or value that is too long is cut to fit.
  BOOL AddMultiLevelNode(LPCSTR path, LPCSTR value);
  int GetPathCount() const { return static_cast<int>(m_arrPaths.size()); }
  const ZUZAVU_PATH_ENTRY& GetPath(int index) const { return m_arrPaths.at(static_cast<std::size_t>(index)); }

  // Each copies the text into its field, cut to fit; FALSE when the text was cut.
  BOOL SetName(LPCSTR name);
  BOOL SetRoute(LPCSTR route);
  BOOL SetErrorPrefix(LPCSTR text);
  BOOL SetBoxTitle(LPCSTR text);
  BOOL SetFailureText(LPCSTR text);
  // The raw body text: used in place of the path entries when there are none and its length is above 0.
  void SetRawBody(LPCSTR text, int length);

  char m_szName[kNameSize] = {};   // operation name
  char m_szRoute[kRouteSize] = {};
  HWND m_hReplyWnd = nullptr;
  DWORD_PTR m_dwContext = 0;       // comes back in the answer
  int m_nMode = 0;                 // the request's mode: 0, or 4 for group-user queries
  int m_nLayout = 0;
  BOOL m_bNotice = TRUE;           // a failure goes to the session's notice queue
  BOOL m_bNotify = TRUE;           // the reply window hears of the send (sent or failed)
  char m_szErrorPrefix[kErrorPrefixSize] = {};
  char m_szBoxTitle[kBoxTitleSize] = {};
  char m_szFailureText[kFailureTextSize] = {};  // filled by the sender when the send fails
  std::string m_strRawBody;
  int m_nRawLength = 0;

 private:
  std::vector<ZUZAVU_PATH_ENTRY> m_arrPaths;
};
