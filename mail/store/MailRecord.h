// The records of the local mail store: one mail (a MailInfo row with its MailContent texts) and one user
// folder (a MailGroup row).  Texts are GBK.
#pragma once

#include "win/cstring.h"

// MAIL_TYPE of a sent copy and of a draft; every other type is a received mail.
constexpr int kMailTypeSent = 2, kMailTypeDraft = 3;
// The rows one page of a mail list holds.
constexpr int kMailPageSize = 100;

struct MailRecord {
  int nRead = 0;  // MAIL_BREAD: 0 unread, non-zero read
  int nMailId = 0;  // MAIL_ID: the local id, 0 for a mail not yet stored
  int nPop3Id = 0;
  int nPriority = 0;
  int nSize = 0;
  int nAttachCount = 0;  // MAIL_DTCOUNT
  int nGroup = 0;  // MAIL_GROUP: the GROUP_ID of the user folder holding the mail, 0 for none
  int nType = 0;  // MAIL_TYPE: kMailTypeSent, kMailTypeDraft or received
  CString strMsgId;  // MAIL_MSGID: the server's id of the mail as decimal text; empty for local mails
  CString strOwner, strAccount, strSubject, strDate, strTo, strCc, strBcc, strSender, strReplyTo, strStatus;
  CString strContent;  // MailContent.MAIL_CONTENT, the body as HTML
  CString strText;  // MailContent.MAIL_TXT, the body as plain text
};

struct MailGroupRecord {
  int nGroupId = 0;
  // The chain of folder ids from the top down, each as five digits ("00003", then "0000300007" below it).
  CString strParentId;
  CString strName, strAbout;
  int nTreeValue = 0;  // the folder tree's own value; the store neither reads nor writes it
};
