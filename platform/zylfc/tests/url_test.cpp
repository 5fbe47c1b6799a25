// The directory part of a web service's address.
#include <gtest/gtest.h>

#include "zylfc/ZylUrl.h"

namespace {

// The result ends with a slash unless the address is empty or null. Query and fragment are left
// out before the last slash is sought.
TEST(ParseUrlTest, GivesTheDirectoryPartOfAnAddress) {
  struct Case {
    const char* name;
    const char* url;
    const char* directory;
  };
  const Case cases[] = {
      {"a service page", "http://mail.example.com/mail/EmailInfo.asmx", "http://mail.example.com/mail/"},
      {"a port, the page at the root", "http://10.0.0.8:8080/EmailInfo.asmx", "http://10.0.0.8:8080/"},
      {"a directory already", "http://mail.example.com/mail/", "http://mail.example.com/mail/"},
      {"no path: the root", "http://mail.example.com", "http://mail.example.com/"},
      {"a query with slashes is not the path", "http://h/a/EmailInfo.asmx?back=/x/y", "http://h/a/"},
      {"a fragment neither", "http://h/a/page#part/two", "http://h/a/"},
      {"a query right after the host", "http://h?x=/y", "http://h/"},
      {"no scheme", "mail.example.com/mail/EmailInfo.asmx", "mail.example.com/mail/"},
      {"no scheme, no path", "mail.example.com", "mail.example.com/"},
      {"empty", "", ""},
      {"null", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zylfc::ParseUrl(c.url), c.directory);
  }
}

TEST(PlainWebAddressTest, OnlyAbsoluteWebAddressesWithoutBlanksQuotesOrControlCharacters) {
  struct Case {
    const char* name;
    const char* address;
    bool plain;
  };
  // The rows from the blank onward start with a good address, so the refusal comes from the one
  // character added.
  const Case cases[] = {
      {"http", "http://risk.example.com/evaluate?id=1", true},
      {"https in capitals", "HTTPS://risk.example.com/", true},
      {"empty", "", false},
      {"a scheme alone", "https://", false},
      {"no host", "http:///path", false},
      {"a file", "file:///C:/Windows/system32/cmd.exe", false},
      {"a relative path", "risk.html", false},
      {"a program with an argument", "http://a.example.com/ -new-window", false},
      {"a quote", "http://a.example.com/\"onload", false},
      {"a tab", "http://a.example.com/\tx", false},
      {"a line break", "http://a.example.com/\nx", false},
      {"a byte above 0x7E", "http://a.example.com/\xB0\xA1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zylfc::IsPlainWebAddress(c.address), c.plain);
  }
}

}  // namespace
