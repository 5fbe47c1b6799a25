// The user dialog: the checks of OK, the "AddUser" and "ModUser" bodies in their order, the password as its
// MD5 text, and the group-member dialog.
#include <gtest/gtest.h>

#include <optional>

#include "atelion_test_support.h"
#include "core/ModuleResources.h"
#include "core/WorkroomAnswers.h"
#include "users/ModGroupUserDlg.h"
#include "users/UserDlg.h"
#include "win/clock.h"
#include "win/msgbox.h"

namespace {

using namespace atelion_test;
using win::UiItem;
namespace ui = win::ui;

// The group a new user is added to; in add mode the dialog is set up with this id, in modify mode
// with the user's.
constexpr char kSortGroup[] = "001001G00003";
constexpr char kUser[] = "001001U00007";
// 2026-01-01 12:00:00 UTC: the date picker's first day.
constexpr std::time_t kNow = 1767268800;
constexpr char kSecretMd5[] = "5eb65d433a752f20d1da4eb86c784c8a";  // MD5 of "secret"

// What the user types into a new user's form; a field left unset is not touched.
struct Form {
  const char* account = "zhang";
  const char* name = "张三";
  const char* cardType = nullptr;
  // Eighteen characters, one of the two lengths an identity card may have; the default form leaves
  // the card type alone and so is held to that check.
  const char* cardId = "110101199001011234";
  const char* email = "zhang@example.com";
  const char* mobile = nullptr;
  const char* state = "广东";
  const char* password = nullptr;
  const char* confirm = nullptr;
};

// Turns a form into typing and selecting steps. Null and the empty string differ: null adds no
// step and leaves the control as the dialog set it, while "" types an empty text over it.
std::vector<win::UiStep> Fill(const Form& form) {
  std::vector<win::UiStep> steps;
  const std::pair<int, const char*> texts[] = {
      {CUserDlg::kAccountId, form.account}, {CUserDlg::kNameId, form.name},       {CUserDlg::kCardIdId, form.cardId},
      {CUserDlg::kEmailId, form.email},     {CUserDlg::kMobileId, form.mobile},   {CUserDlg::kPasswordId, form.password},
      {CUserDlg::kConfirmId, form.confirm}};
  for (const auto& [id, text] : texts)
    if (text) steps.push_back(ui::Type(id, text));
  if (form.cardType) steps.push_back(ui::Select(CUserDlg::kCardTypeId, UiItem::Named(form.cardType)));
  if (form.state) steps.push_back(ui::Select(CUserDlg::kStateId, UiItem::Named(form.state)));
  // The city is chosen in every case, also where the province is left out, so that a refusal there
  // can be put down to the province.
  steps.push_back(ui::Select(CUserDlg::kCityId, UiItem::Named("深圳")));
  return steps;
}

// The parameter is the whole Name element and not just its text, so passing "" gives an answer
// that lacks the node altogether.
std::string UserAnswer(const char* name = "<Name>李四</Name>") {
  return std::string("<Answer><User>") + name +
         "<Nickname>lisi</Nickname><UserAccount>lisi</UserAccount><Sex>女</Sex><CardType>营业执照</CardType>"
         "<CardID>C-1</CardID><Birthday>1980-02-29</Birthday><Job>机构用户</Job><Tel>1</Tel><Email>l@s.cn</Email>"
         "<State>上海</State><City>上海</City><TrustCapital>50000</TrustCapital><ContributeIncome>120000</ContributeIncome>"
         "<HasUserDoc>Tr</HasUserDoc></User></Answer>";
}

class UserDialogTest : public AtelionRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AtelionRootTest::SetUp());
    // The clock is fixed before any dialog opens, since a new user's birthday starts at today's
    // date and is compared in the body as 2026-01-01.
    win::UseManualClock(kNow);
    module_ = std::make_unique<AtelionUnderHost>();
    module_->Answer("AddUser", "<Answer><User><UserID>001001U00099</UserID></User></Answer>");
    module_->Answer("ModUser", "<Answer/>");
    module_->Answer("QryUser", UserAnswer());
  }
  void TearDown() override {
    module_.reset();
    // The real clock returns only after the module is gone, so the module sees the same time for
    // its whole life.
    win::UseRealClock();
    AtelionRootTest::TearDown();
  }

  // Runs the dialog with the steps, answering OK to the message boxes that come after it shows; its result.
  INT_PTR Run(CUserDlg::Mode mode, std::vector<win::UiStep> steps, int messageBoxes = 0) {
    atelion::ModuleResourceScope resources;
    CUserDlg dialog;
    // The second argument depends on the mode: the group for an added user, the user's own id for
    // a modification.
    dialog.Setup(mode, mode == CUserDlg::kModeAdd ? kSortGroup : kUser);
    driver_.ExpectDialog(CUserDlg::kTemplateId, std::move(steps));
    for (int box = 0; box < messageBoxes; ++box) driver_.ExpectMessageBox(IDOK);
    return dialog.DoModal();
  }
  // The first request of that operation, or nothing if none was sent. A test that dereferences the
  // result has to make sure of the operation first.
  std::optional<std::string> Body(const std::string& operation) {
    for (const SentRequest& request : module_->sent)
      if (request.operation == operation) return request.body;
    return std::nullopt;
  }

  std::unique_ptr<AtelionUnderHost> module_;
};

// Each case starts from a form that would be accepted and changes what the check is about, so the
// text and the focus belong to that check. The accepted cases mark the edges: eleven digits pass
// where twelve do not, twelve characters pass with one letter, and a licence number is not held to
// a length.
TEST_F(UserDialogTest, OkRefusesEachFieldThatFailsItsCheck) {
  const struct {
    const char* name;
    Form form;
    int edition;
    const char* refusal;  // null: the user is added
    int focus;            // the refused field, which takes the focus
  } cases[] = {
      {"no account", {.account = ""}, 0, "请输入用户账号！", CUserDlg::kAccountId},
      {"an account with a forbidden character", {.account = "zh#ang"}, 0, "用户帐号中包含无效的字符！", CUserDlg::kAccountId},
      {"an account of twelve digits", {.account = "123456789012"}, 0, "用户名不能够为12位数字！", CUserDlg::kAccountId},
      {"an account of eleven digits", {.account = "12345678901"}, 0, nullptr, 0},
      {"twelve characters with a letter", {.account = "12345678901a"}, 0, nullptr, 0},
      {"no name", {.name = ""}, 0, "请输入用户姓名！", CUserDlg::kNameId},
      {"an identity card of 16 characters", {.cardId = "1234567890123456"}, 0, "身份证号码现阶段只能是15位或者18位！",
       CUserDlg::kCardIdId},
      {"a licence of any length", {.cardType = "营业执照", .cardId = "12"}, 0, nullptr, 0},
      {"no Email", {.email = ""}, 0, "请输入您的Email！", CUserDlg::kEmailId},
      {"an Email without @", {.email = "zhang"}, 0, "请输入正确的Email！", CUserDlg::kEmailId},
      {"no province", {.state = nullptr}, 0, "请选择所在省份！", CUserDlg::kStateId},
      {"passwords that differ", {.password = "a", .confirm = "b"}, 0, "密码与确认密码不符！", CUserDlg::kPasswordId},
      {"no mobile in the special edition", {}, CQorWMFrame::kSpecialEdition, "请输入手机号码！", CUserDlg::kMobileId},
      {"no trust capital in the special edition", {.mobile = "139"}, CQorWMFrame::kSpecialEdition, "请输入托管资产！",
       CUserDlg::kTrustCapitalId},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set on every pass, because the edition decides what is required: the default form has no
    // mobile number, which is accepted at edition 0 and refused in the special one.
    zylfc::SetOemEdition(c.edition);
    driver_.Reset();
    module_->sent.clear();
    std::vector<win::UiStep> steps = Fill(c.form);
    steps.push_back(ui::Press(IDOK));
    if (c.refusal) {
      int focus = 0;
      // Runs after the refusal and before Cancel, while the dialog still has its focus. The
      // captured local is still there, as Run returns only when the dialog is done.
      steps.push_back(ui::Call([&focus] { focus = ::GetDlgCtrlID(::GetFocus()); }));
      steps.push_back(ui::Press(IDCANCEL));
      EXPECT_EQ(Run(CUserDlg::kModeAdd, steps, 1), IDCANCEL);
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.refusal});
      EXPECT_EQ(focus, c.focus);
      // A refused form must not reach the server.
      EXPECT_EQ(module_->Operations(), std::vector<std::string>{});
    } else {
      EXPECT_EQ(Run(CUserDlg::kModeAdd, steps), IDOK);
      EXPECT_EQ(module_->Operations(), std::vector<std::string>{"AddUser"});
    }
    // Asked at the end of each pass, so that trouble with the script is reported under the case it
    // belongs to.
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
  }
}

TEST_F(UserDialogTest, AnAddSendsTheFieldsInOrderAndTakesTheNewNumber) {
  std::vector<win::UiStep> steps = Fill({.password = "secret", .confirm = "secret"});
  steps.push_back(ui::Press(IDOK));
  atelion::ModuleResourceScope resources;
  // Run is not used here: its dialog is gone when it returns, and this test reads the new user's
  // number from the dialog afterwards.
  CUserDlg dialog;
  dialog.Setup(CUserDlg::kModeAdd, kSortGroup);
  driver_.ExpectDialog(CUserDlg::kTemplateId, steps);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  // The number comes from the server's answer. The request itself carries a placeholder text in
  // UserID, as the number is not known when it is sent.
  EXPECT_EQ(dialog.m_strUserID, "001001U00099");
  ASSERT_EQ(module_->sent.size(), 1u);
  EXPECT_EQ(module_->sent[0].route, "001001");
  // Boxes that were not filled go out as empty elements. The password appears only as its MD5
  // text, marked by IsMD5, and the group stands beside the user and not inside it.
  EXPECT_EQ(module_->sent[0].body,
            std::string("<Business><User><UserAccount>zhang</UserAccount><UserID>待添加成功后返回</UserID><Name>张三</Name>"
                        "<Nickname/><Job>个人用户</Job><Sex>男</Sex><Birthday>2026-01-01</Birthday><CardType>身份证</CardType>"
                        "<CardID>110101199001011234</CardID><Tel/><Fax/><Email>zhang@example.com</Email><MobileTel/>"
                        "<Country>中国</Country><State>广东</State><City>深圳</City><Address/><PostCode/>"
                        "<TrustCapital>0</TrustCapital><ContributeIncome>0</ContributeIncome><Version>5.3.31.3070515</Version>"
                        "<Password>") + kSecretMd5 + "</Password><IsMD5>Tr</IsMD5><HasUserDoc>Fa</HasUserDoc></User>"
                        "<Group><GroupID>001001G00003</GroupID></Group></Business>");
}

// The typed text decides, not the fact of typing: clearing both boxes counts the same as leaving
// them alone, and the password on the server stays as it is.
TEST_F(UserDialogTest, AModificationSendsAPasswordOnlyWhenOneWasTyped) {
  const struct {
    const char* name;
    std::vector<win::UiStep> steps;
    const char* password;  // null: no "Password"
  } cases[] = {
      {"untouched", {}, nullptr},
      {"both boxes cleared", {ui::Type(CUserDlg::kPasswordId, ""), ui::Type(CUserDlg::kConfirmId, "")}, nullptr},
      {"a new password", {ui::Type(CUserDlg::kPasswordId, "secret"), ui::Type(CUserDlg::kConfirmId, "secret")}, kSecretMd5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    module_->sent.clear();
    std::vector<win::UiStep> steps = c.steps;
    steps.push_back(ui::Press(IDOK));
    ASSERT_EQ(Run(CUserDlg::kModeModify, steps), IDOK);
    // Two requests in this order are the condition for the two lines below, which index the first
    // and dereference the second.
    ASSERT_EQ(module_->Operations(), (std::vector<std::string>{"QryUser", "ModUser"}));
    EXPECT_EQ(module_->sent[0].body, "<Business><User><UserID>001001U00007</UserID></User><AllInfo>Tr</AllInfo></Business>");
    const std::string body = *Body("ModUser");
    EXPECT_NE(body.find("<Birthday>1980-02-29</Birthday>"), std::string::npos) << "the wire form, read back as it came";
    // The amounts go back in full. CapitalOf reads 50000 as 5 units of 10000, so a body that sent
    // the units themselves would shrink the capital.
    EXPECT_NE(body.find("<TrustCapital>50000</TrustCapital><ContributeIncome>120000</ContributeIncome>"), std::string::npos);
    EXPECT_NE(body.find("<Sex>女</Sex>"), std::string::npos);
    EXPECT_NE(body.find("<HasUserDoc>Tr</HasUserDoc>"), std::string::npos);
    if (c.password)
      EXPECT_NE(body.find(std::string("<Password>") + c.password + "</Password><IsMD5>Tr</IsMD5>"), std::string::npos);
    else
      EXPECT_EQ(body.find("Password"), std::string::npos);
  }
}

TEST_F(UserDialogTest, AQueryWithoutARequiredElementClosesTheDialog) {
  module_->Answer("QryUser", UserAnswer(""));
  // Only the message box is queued: with the name missing from the answer, DoModal returns
  // IDCANCEL without taking any steps.
  driver_.ExpectMessageBox(IDOK);
  atelion::ModuleResourceScope resources;
  CUserDlg dialog;
  dialog.Setup(CUserDlg::kModeModify, kUser);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"查询用户信息失败:\n无法找到用户姓名节点！！"});
}

TEST_F(UserDialogTest, TheMemberDialogSendsIdentityLevelAndRemark) {
  module_->Answer("ModGroupUser", "<Answer/>");
  atelion::ModuleResourceScope resources;
  CModGroupUserDlg dialog;
  dialog.Setup("001001", kSortGroup, kUser, "用户“lisi”在组“成员组”的附加信息");
  // Set on the dialog before it opens and touched by no step, so its place in the body shows that
  // the given identity is kept. The remark is typed with blanks around it and sent without them.
  dialog.m_strJob = "顾问";
  driver_.ExpectDialog(CModGroupUserDlg::kTemplateId,
                       {ui::Type(CModGroupUserDlg::kLevelId, "3"), ui::Type(CModGroupUserDlg::kRemarkId, " 备注 "),
                        ui::Press(IDOK)});
  ASSERT_EQ(dialog.DoModal(), IDOK);
  ASSERT_EQ(module_->sent.size(), 1u);
  EXPECT_EQ(module_->sent[0].body,
            "<Business><GroupUser><GroupID>001001G00003</GroupID><UserID>001001U00007</UserID><Job>顾问</Job>"
            "<Level>3</Level><Remark>备注</Remark></GroupUser></Business>");
}

}  // namespace

namespace {

TEST(UserAnswerTest, BirthdaysReadOnlyInTheWireFormAndCapitalInUnitsOf10000) {
  // A date must have ten characters with leading zeros and must exist: 1980 was a leap year and
  // 2023 was not. 1600-01-01 is refused although it is a real date, and so is a good date with
  // text after it.
  const struct {
    const char* text;
    bool read;
  } dates[] = {{"1980-02-29", true}, {"2023-02-29", false}, {"1980-2-3", false}, {"1600-01-01", false},
               {"2000-13-01", false}, {"2000-01-01x", false}, {"", false}};
  for (const auto& date : dates) EXPECT_EQ(atelion::DateOf(date.text).has_value(), date.read) << date.text;
  // Amounts are divided by 10000 and lose their remainder: 120000.0 gives 12, -20000 gives -2 and
  // 9999 gives 0. A number too large for the result and a text that is no number also give 0.
  const struct {
    const char* text;
    long units;
  } capitals[] = {{"50000", 5}, {"120000.0", 12}, {"-20000", -2}, {"9999", 0}, {"1e300", 0}, {"abc", 0}, {"", 0}};
  for (const auto& capital : capitals) EXPECT_EQ(atelion::CapitalOf(capital.text), capital.units) << capital.text;
}

}  // namespace
