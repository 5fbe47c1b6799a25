// A workroom service's dialog fields: read from the query's answer, the checks of OK, the password sent back
// and the body written.
#include <gtest/gtest.h>

#include <string>

#include "services/ServiceFields.h"
#include "zylfc/QorNode.h"

namespace {

using atelion::ServiceFields;
using atelion::StoredPassword;

// Fields that pass every check, with password and confirmation both empty and so equal. Each case
// below spoils what it needs and leaves the rest, so a fault can be traced to that change.
ServiceFields Valid() {
  ServiceFields fields;
  fields.serviceId = "S01";
  fields.name = "委托服务";
  fields.type = "委托";
  fields.ip = "127.0.0.1";
  fields.port = 9000;
  return fields;
}

TEST(ServiceFieldsTest, ChecksOfOkInOrder) {
  struct Case {
    const char* name;
    bool addMode;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*change)(ServiceFields&);
    const char* text;  // null: accepted
    int box;
  };
  // A port is demanded only with an address, so a blank address and port 0 pass together. An empty
  // code passes in modify mode, where the user cannot edit it. The last case has two faults and
  // must report the name, which fixes the order of the two checks.
  const Case cases[] = {
      {"valid", true, [](ServiceFields&) {}, nullptr, 0},
      {"blank code in add mode", true, [](ServiceFields& f) { f.serviceId = "  "; }, "请输入服务代码", atelion::kServiceIdBox},
      {"empty code unchecked in modify mode", false, [](ServiceFields& f) { f.serviceId = ""; }, nullptr, 0},
      {"blank name", true, [](ServiceFields& f) { f.name = " "; }, "请输入名称！", atelion::kServiceNameBox},
      {"blank type", true, [](ServiceFields& f) { f.type = ""; }, "请输入服务类型！", atelion::kServiceTypeBox},
      {"address without port", true, [](ServiceFields& f) { f.port = 0; }, "请输入有效的端口！", atelion::kServicePortBox},
      {"no address, no port", true, [](ServiceFields& f) { f.ip = " "; f.port = 0; }, nullptr, 0},
      {"password unconfirmed", false, [](ServiceFields& f) { f.password = "new"; }, "密码与确认密码不符！",
       atelion::kServicePasswordBox},
      {"confirmation alone", false, [](ServiceFields& f) { f.confirm = "new"; }, "密码与确认密码不符！",
       atelion::kServicePasswordBox},
      {"name before port", true, [](ServiceFields& f) { f.name = ""; f.port = 0; }, "请输入名称！", atelion::kServiceNameBox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceFields fields = Valid();
    c.change(fields);
    const auto fault = atelion::CheckService(fields, c.addMode);
    // An ASSERT, so that a case with the wrong outcome stops here; past it, a fault is present
    // exactly when the case has a text.
    ASSERT_EQ(fault.has_value(), c.text != nullptr);
    if (fault) {
      EXPECT_STREQ(fault->text, c.text);
      EXPECT_EQ(fault->box, c.box);
    }
  }
}

// Follows one service from the query's answer through the password choice to the body, reusing the
// same fields with and without a typed password.
TEST(ServiceFieldsTest, ModifySendsTheStoredPasswordBackUnlessANewOneIsTyped) {
  CQorNode service;
  ASSERT_TRUE(service.LoadXML("<Service><ServiceID>S01</ServiceID><Name>n</Name><Type>t</Type><Port>x</Port>"
                              "<SetInfoSortID>001001I00001</SetInfoSortID><Password>secret</Password>"
                              "<ReplyToClient>TRUE</ReplyToClient><IsStaticIP>Tr</IsStaticIP></Service>"));
  StoredPassword stored;
  // The returned password goes into the separate stored object and not into the fields, so nothing
  // that fills the boxes from the fields can show it.
  ServiceFields fields = atelion::ServiceFieldsOf(service, stored);
  EXPECT_TRUE(fields.password.IsEmpty() && fields.confirm.IsEmpty()) << "the returned password is never shown";
  EXPECT_EQ(fields.port, 0) << "a port that is no number reads 0";
  EXPECT_TRUE(fields.needSaveSet);
  // The flag's wire form is "Tr"; the "TRUE" in the answer above therefore reads as false, and the
  // body below sends "Fa".
  EXPECT_FALSE(fields.replyToClient);
  EXPECT_TRUE(fields.isStaticIp);
  // With both boxes empty a modification falls back on the stored password, so that saving does
  // not blank it on the server.
  EXPECT_EQ(atelion::PasswordToSend(fields, false, stored), "secret");
  EXPECT_EQ(atelion::PasswordToSend(fields, true, stored), "") << "an added service has no stored password";
  fields.password = fields.confirm = "new";
  EXPECT_EQ(atelion::PasswordToSend(fields, false, stored), "new");

  CQorNode body("Service");
  atelion::AddServiceElements(body, fields, atelion::PasswordToSend(fields, false, stored), "001001W00001");
  // Empty fields are still written as empty elements and numbers as 0. The workroom's id comes
  // from the argument, as the fields do not carry it.
  EXPECT_EQ(std::string(body.ConvertToXML()),
            "<Service><ServiceID>S01</ServiceID><Name>n</Name><Type>t</Type><IP/><Port>0</Port>"
            "<ReplyToClient>Fa</ReplyToClient><NeedSaveSet>Tr</NeedSaveSet><LimitGroupID/>"
            "<Password>new</Password><Level>0</Level><Reserved/><WorkroomID>001001W00001</WorkroomID>"
            "<IsStaticIP>Tr</IsStaticIP></Service>");

  // Once wiped, the object reads as an empty password, so it must not be wiped before the body is
  // built.
  stored.Wipe();
  EXPECT_TRUE(stored.Get().IsEmpty());
}

}  // namespace
