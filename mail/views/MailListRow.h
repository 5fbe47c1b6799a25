// One row of the mail list (CZylMailListWnd): what the list's columns read of one mail, built by the reading
// view from a MailRecord.  The list keeps the rows as raw records of kMailListRowSize bytes and its columns
// read them at the offsets below, so the layout is fixed.  Texts are GBK, NUL-terminated and cut to fit.
#pragma once

#include <cstddef>
#include <cstdint>

struct MAIL_LIST_ROW {
  char szName[64] = {};       // sent mail: the normalised To list; other mail: the normalised MAIL_OWNER
  char szSubject[255] = {};   // MAIL_SUBJECT
  char szDate[40] = {};       // MAIL_DATE
  char szStatus[16] = {};     // "已读" / "未读", or for sent mail "发送", "抄送", "密送" joined with "+"
  char szFolder[65] = {};     // "收件箱", "发件箱", "草稿箱" or the user folder's name
  std::int32_t nSize = 0;     // MAIL_SIZE
  std::int32_t nMailId = 0;   // MAIL_ID
  std::int32_t nPop3Id = 0;   // POP3_ID
  std::int32_t nDtCount = 0;  // MAIL_DTCOUNT: number of attachments
  std::int32_t nRead = 0;     // MAIL_BREAD: 0 unread
};

inline constexpr int kMailListRowSize = 460;
inline constexpr std::size_t kMailRowNameOffset = 0;
inline constexpr std::size_t kMailRowSubjectOffset = 64;
inline constexpr std::size_t kMailRowDateOffset = 319;
inline constexpr std::size_t kMailRowStatusOffset = 359;
inline constexpr std::size_t kMailRowFolderOffset = 375;
inline constexpr std::size_t kMailRowSizeOffset = 440;
inline constexpr std::size_t kMailRowMailIdOffset = 444;
inline constexpr std::size_t kMailRowPop3IdOffset = 448;
inline constexpr std::size_t kMailRowDtCountOffset = 452;
inline constexpr std::size_t kMailRowReadOffset = 456;

static_assert(sizeof(MAIL_LIST_ROW) == kMailListRowSize, "the list's columns read rows of this size");
static_assert(offsetof(MAIL_LIST_ROW, szName) == kMailRowNameOffset &&
              offsetof(MAIL_LIST_ROW, szSubject) == kMailRowSubjectOffset &&
              offsetof(MAIL_LIST_ROW, szDate) == kMailRowDateOffset &&
              offsetof(MAIL_LIST_ROW, szStatus) == kMailRowStatusOffset &&
              offsetof(MAIL_LIST_ROW, szFolder) == kMailRowFolderOffset &&
              offsetof(MAIL_LIST_ROW, nSize) == kMailRowSizeOffset &&
              offsetof(MAIL_LIST_ROW, nMailId) == kMailRowMailIdOffset &&
              offsetof(MAIL_LIST_ROW, nPop3Id) == kMailRowPop3IdOffset &&
              offsetof(MAIL_LIST_ROW, nDtCount) == kMailRowDtCountOffset &&
              offsetof(MAIL_LIST_ROW, nRead) == kMailRowReadOffset);
