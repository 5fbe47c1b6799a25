/*
 * Checks the MD5 text of CZylDataChannelCtrl against known digests, from the empty text, which a
 * null pointer must equal, to 80 digits, which no longer fit one 64-byte block and so take the
 * digest through a second one.
 */
#include <gtest/gtest.h>

#include "zylfc/ZylDataChannelCtrl.h"

namespace {

TEST(Md5Test, DigestIsLowerCaseHexOfTheTextBytes) {
  const struct {
    const char* name;
    const char* text;
    const char* digest;
  } cases[] = {
      {"empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
      {"null is the empty text", nullptr, "d41d8cd98f00b204e9800998ecf8427e"},
      {"one letter", "a", "0cc175b9c0f1b6a831c399e269772661"},
      {"words", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"more than one block",
       "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {"GBK bytes as they are", "密码", "d2293e30f0c964c5f6242486aa8a483c"},
  };
  for (const auto& c : cases) EXPECT_EQ(CZylDataChannelCtrl::GetMD5(c.text), c.digest) << c.name;
}

}  // namespace
