// The sender's side of the mail elements in the tests' answer documents (130's EmailInfoList, the history's
// EmailInfo), and what a mail read from such an element holds of it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "store/MailRecord.h"
#include "zyltest/LoginAnswer.h"

namespace postwick_test {

// lilei (001001000003) sent the mail with 001001000004 in Cc.
inline std::string SenderChildren() {
  return zyltest::Element("ChaoSender", "001001000004") + zyltest::Element("FromUserID", "001001000003") +
         zyltest::Element("FromUserName", "lilei");
}

// The fields a mail read from an element with SenderChildren takes from them, and those no answer sets.
inline void ExpectFromSender(const MailRecord& mail) {
  EXPECT_EQ(std::string(mail.strCc), "001001000004");
  EXPECT_EQ(std::string(mail.strBcc), "");
  EXPECT_EQ(std::string(mail.strReplyTo), "");
  EXPECT_EQ(std::string(mail.strSender), "001001000003");
  EXPECT_EQ(std::string(mail.strOwner), "lilei");
  EXPECT_EQ(std::string(mail.strAccount), "lilei");
  EXPECT_EQ(mail.nGroup, 0);
  EXPECT_EQ(mail.nType, 0);
}

}  // namespace postwick_test
