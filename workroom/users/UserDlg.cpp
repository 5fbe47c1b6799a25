/*
 * Adds a user or changes an existing one through a single dialog, with the mode from Setup
 * deciding which requests are sent and which controls appear. On opening, the members get defaults
 * or the queried data before the base class puts them into the controls. On OK they are read back,
 * checked in a fixed order and sent; a refusal or a failed request leaves the dialog open. Since
 * the members are the only link between controls and requests, values without a visible control
 * travel through them unchanged. In add mode the dialog can stay open for one user after another.
 */
#include "users/UserDlg.h"

#include <cstdio>
#include <string_view>

#include "core/DialogItems.h"
#include "core/WorkroomAnswers.h"
#include "core/WorkroomRequest.h"
#include "frame/QorWMFrame.h"
#include "win/combobox.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "win/edit.h"
#include "win/msgbox.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

using namespace atelion;

// Characters refused anywhere in an account. Underscore, square brackets and braces aren't among
// them, so "user_1" passes and "user-1" doesn't.
constexpr char kAccountForbidden[] = "!@#$%^&*()-+=|\\/.,><?\"':;~`";
// Only an account of exactly this many digits is refused: "123456789012" fails, while eleven
// digits, or twelve characters with a letter among them, pass.
constexpr int kAccountDigitsRefused = 12;
constexpr char kIdentityCard[] = "身份证";
// Fills the read-only user id box until the answer to "AddUser" brings the real id.
constexpr char kAddPending[] = "待添加成功后返回";

constexpr const char* kStates[] = {"北京", "辽宁", "广东", "浙江", "江苏", "山东", "四川", "黑龙江", "湖南",
                                   "湖北", "上海", "福建", "陕西", "河南", "安徽", "重庆", "河北", "吉林",
                                   "江西", "天津", "广西", "山西", "内蒙古", "甘肃", "贵州", "新疆", "云南",
                                   "宁夏", "海南", "青海", "西藏", "香港", "澳门", "台湾", "海外", "其它"};
constexpr const char* kCities[] = {
    "深圳", "上海", "北京", "广州", "重庆", "成都", "天津", "武汉", "大连", "杭州", "乌鲁木齐", "拉萨", "呼和浩特",
    "长春", "哈尔滨", "长沙", "郑州", "沈阳", "石家庄", "福州", "合肥", "南京", "南昌", "九江", "贵阳", "昆明",
    "南宁", "济南", "青岛", "烟台", "齐齐哈尔", "银川", "兰州", "西安", "开封", "西宁", "洛阳", "开封", "厦门",
    "珠海", "海口", "湛江", "宁波", "温州", "无锡", "苏州", "常州", "镇江", "香港", "澳门", "台北", "台中",
    "台南", "高雄"};

// Two overloads turn a braced list or a whole array into combo box entries. The array form deduces
// its length, so the tables can grow without a count to update.
std::vector<std::string> Entries(std::initializer_list<const char*> texts) { return {texts.begin(), texts.end()}; }
template <std::size_t N>
std::vector<std::string> Entries(const char* const (&texts)[N]) {
  return {std::begin(texts), std::end(texts)};
}

win::DialogTemplate UserTemplate() {
  using namespace win::dlg;
  // A drop-down list accepts its entries only, while a drop-down also takes typed text. Hence a
  // province must come from the table, but a city, job or card type may be typed in.
  const DWORD dropList = CBS_DROPDOWNLIST | WS_VSCROLL;
  const DWORD dropDown = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
  auto label = [](const char* text, int x, int y, int id = kLabelId) { return LText(text, id, x, y, 44, 8); };
  auto edit = [](int id, int x, int y, DWORD style = 0) { return EditText(id, x, y, 100, 12, ES_AUTOHSCROLL | style); };
  // The nickname and the user document box are hidden but still take part in the exchange.
  // Removing them from the template would break the way their loaded values get back into
  // "ModUser".
  return {.caption = "用户",
          .style = kDialogStyle,
          .cx = 320,
          .cy = 250,
          .items = {label("用户名：", 7, 9, CUserDlg::kAccountLabelId), edit(CUserDlg::kAccountId, 55, 7),
                    label("用户编号：", 165, 9), edit(CUserDlg::kUserIdId, 213, 7, ES_READONLY),
                    label("姓名：", 7, 25), edit(CUserDlg::kNameId, 55, 23),
                    Hidden(edit(CUserDlg::kNicknameId, 213, 23)),
                    label("类别：", 7, 41), ComboBox(CUserDlg::kJobId, 55, 39, 100, 80, dropDown | CBS_SORT, Entries({"个人用户", "机构用户"})),
                    label("性别：", 165, 41), ComboBox(CUserDlg::kSexId, 213, 39, 100, 80, dropList | CBS_SORT, Entries({"男", "女"})),
                    label("生日：", 7, 57), Control("SysDateTimePick32", CUserDlg::kBirthdayId, "", WS_TABSTOP, 55, 55, 100, 12),
                    label("证件类型：", 165, 57), ComboBox(CUserDlg::kCardTypeId, 213, 55, 100, 80, dropDown | CBS_SORT, Entries({"身份证", "营业执照"})),
                    label("号码：", 7, 73), edit(CUserDlg::kCardIdId, 55, 71),
                    label("电话：", 165, 73), edit(CUserDlg::kTelId, 213, 71),
                    label("传真：", 7, 89), edit(CUserDlg::kFaxId, 55, 87),
                    label("Email：", 165, 89), edit(CUserDlg::kEmailId, 213, 87),
                    label("手机：", 7, 105), edit(CUserDlg::kMobileId, 55, 103),
                    label("省份：", 165, 105), ComboBox(CUserDlg::kStateId, 213, 103, 100, 120, dropList, Entries(kStates)),
                    label("城市：", 7, 121), ComboBox(CUserDlg::kCityId, 55, 119, 100, 120, dropDown, Entries(kCities)),
                    label("住址：", 165, 121), edit(CUserDlg::kAddressId, 213, 119),
                    label("邮编：", 7, 137), edit(CUserDlg::kPostCodeId, 55, 135, ES_NUMBER),
                    label("托管资产：", 165, 137), edit(CUserDlg::kTrustCapitalId, 213, 135, ES_NUMBER),
                    label("贡献度：", 7, 153), edit(CUserDlg::kContributeId, 55, 151, ES_NUMBER),
                    label("密码：", 7, 169), edit(CUserDlg::kPasswordId, 55, 167, ES_PASSWORD),
                    label("确认：", 165, 169), edit(CUserDlg::kConfirmId, 213, 167, ES_PASSWORD),
                    Hidden(AutoCheckBox("创建用户档案表", CUserDlg::kHasUserDocId, 7, 185, 100, 10)),
                    label("初始组：", 7, 201, CUserDlg::kInitialGroupLabelId), edit(CUserDlg::kInitialGroupId, 55, 199, ES_READONLY),
                    AutoCheckBox("添加成功后不关闭对话框，继续添加下一个用户", CUserDlg::kKeepOpenId, 7, 215, 220, 10),
                    DefPushButton("确定", IDOK, 200, 230, 50, 14), PushButton("取消", IDCANCEL, 260, 230, 50, 14)}};
}

}  // namespace

CUserDlg::CUserDlg(CWnd* pParent) : CZylDialog(kTemplateId, pParent) {}

void CUserDlg::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, kTemplateId, UserTemplate());
}

// Call before DoModal, since OnInitDialog decides by the mode whether to query. The id lands in a
// different member for each mode, and the other member is left as it was.
void CUserDlg::Setup(Mode mode, const CString& id) {
  m_nMode = mode;
  if (mode == kModeAdd) {
    m_strInitialGroup = id;
  } else {
    m_strUserID = id;
  }
}

void CUserDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kAccountId, m_strAccount);
  // Each length check has to follow the exchange of its own control directly, because a failed
  // check puts the focus on the control exchanged last.
  DDV_MaxChars(pDX, m_strAccount, 12);
  DDX_Text(pDX, kUserIdId, m_strUserID);
  DDX_Text(pDX, kNameId, m_strName);
  DDV_MaxChars(pDX, m_strName, 16);
  DDX_Text(pDX, kNicknameId, m_strNickname);
  DDX_CBString(pDX, kJobId, m_strJob);
  DDX_CBString(pDX, kSexId, m_strSex);
  DDX_DateTimeCtrl(pDX, kBirthdayId, m_Birthday);
  DDX_CBString(pDX, kCardTypeId, m_strCardType);
  DDX_Text(pDX, kCardIdId, m_strCardID);
  DDV_MaxChars(pDX, m_strCardID, 32);
  DDX_Text(pDX, kTelId, m_strTel);
  DDX_Text(pDX, kFaxId, m_strFax);
  DDX_Text(pDX, kEmailId, m_strEmail);
  DDV_MaxChars(pDX, m_strEmail, 50);
  DDX_Text(pDX, kMobileId, m_strMobile);
  DDV_MaxChars(pDX, m_strMobile, 16);
  DDX_CBString(pDX, kStateId, m_strState);
  DDX_CBString(pDX, kCityId, m_strCity);
  DDX_Text(pDX, kAddressId, m_strAddress);
  DDV_MaxChars(pDX, m_strAddress, 64);
  DDX_Text(pDX, kPostCodeId, m_strPostCode);
  DDV_MaxChars(pDX, m_strPostCode, 8);
  DDX_Text(pDX, kTrustCapitalId, m_nTrustCapital);
  DDX_Text(pDX, kContributeId, m_nContribute);
  DDX_Text(pDX, kPasswordId, m_strPassword);
  DDV_MaxChars(pDX, m_strPassword, 32);
  DDX_Text(pDX, kConfirmId, m_strConfirm);
  DDV_MaxChars(pDX, m_strConfirm, 32);
  DDX_Check(pDX, kHasUserDocId, m_bHasUserDoc);
  DDX_Text(pDX, kInitialGroupId, m_strInitialGroup);
  DDX_Check(pDX, kKeepOpenId, m_bKeepOpen);
}

// Today's date goes in first, so the date picker has a valid value in add mode and also when a
// loaded birthday can't be read.
BOOL CUserDlg::OnInitDialog() {
  ::GetLocalTime(&m_Birthday);
  if (m_nMode == kModeAdd) {
    m_strUserID = kAddPending;
    m_strSex = "男";
    m_strCardType = kIdentityCard;
    m_strJob = "个人用户";
  } else {
    // Both boxes get the same placeholder, so an untouched pair passes the comparison in
    // CheckFields and OnOK can recognise it.
    m_strPassword = m_strConfirm = kPasswordPlaceholder;
  }
  // The query comes before the base call, so that the loaded values are in the members when the
  // controls are filled.
  const bool loaded = m_nMode == kModeAdd || LoadUser();
  const BOOL result = CZylDialog::OnInitDialog();
  if (!loaded) {
    // LoadUser has already shown the reason. Ending the dialog during its initialization keeps it
    // from being displayed, and DoModal returns IDCANCEL.
    EndDialog(IDCANCEL);
    return result;
  }
  // An empty text would select the first entry of the list; the user chooses the province and city.
  const std::pair<int, const CString*> places[] = {{kStateId, &m_strState}, {kCityId, &m_strCity}};
  for (const auto& [id, text] : places) {
    if (!text->IsEmpty()) continue;
    // An index of -1 removes the selection. The field then reads as empty, and CheckFields refuses
    // it until the user has chosen.
    SendDlgItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetDlgItemText(id, "");
  }
  if (CQorWMFrame::IsSpecialEdition()) SetDlgItemText(kAccountLabelId, "资金帐号：");
  if (m_nMode == kModeAdd) {
    char caption[64] = {};
    GetWindowText(caption, sizeof caption);
    SetWindowText(CString("新建") + caption);
  } else {
    // These controls matter for adding only. They are hidden, not removed, so the exchange still
    // finds them.
    for (const int id : {kInitialGroupLabelId, kInitialGroupId, kKeepOpenId})
      if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
    if (CQorWMFrame::IsSpecialEdition())
      if (CWnd* account = GetDlgItem(kAccountId)) account->EnableWindow(FALSE);
  }
  return result;
}

bool CUserDlg::LoadUser() {
  WorkroomRequest request("QryUser");
  request.Body().AddMultiLevelNode("User/UserID", m_strUserID);
  request.Body().AddNode("AllInfo", kTrue);
  // The user's own id is also the route of the query.
  if (!request.Send(m_strUserID)) {
    ShowMessage("查询用户失败：\n%s！", ReasonOrUnknown(request.Error()), kErrorCaption, MB_OK | MB_ICONERROR);
    return false;
  }
  CQorNode* user = nullptr;
  // The text for an answer without a user node; ReadUser replaces it when a particular element is
  // missing. The tests below run left to right, so ReadUser is never given a null node.
  CString missing = "无法找到用户节点！";
  if (!request.Answer() || !request.Answer()->SelectSingleNode("User", &user) || !user || !ReadUser(*user, missing)) {
    ShowMessage("查询用户信息失败:\n%s！", missing, kErrorCaption, MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

// Copies the answer into the members one by one and stops at the first missing required element.
// Members filled before that keep their new values, which does no harm in LoadUser's use because
// the dialog then closes.
bool CUserDlg::ReadUser(const CQorNode& user, CString& missing) {
  const struct {
    const char* element;
    CString* field;
    const char* missingText;
  } required[] = {{"Name", &m_strName, "无法找到用户姓名节点！"},       {"Nickname", &m_strNickname, "无法找到用户昵称节点！"},
                  {"UserAccount", &m_strAccount, "无法找到用户帐号节电！"}, {"Sex", &m_strSex, "无法找点用户性别节点！"},
                  {"CardType", &m_strCardType, "无法找到用户证件类型节点！"}, {"CardID", &m_strCardID, "无法找到用户证件号码节点！"}};
  for (const auto& field : required) {
    if (!user.GetValue(field.element, *field.field)) {
      missing = field.missingText;
      return false;
    }
  }
  CString birthday;
  if (!user.GetValue("Birthday", birthday)) {
    missing = "无法找到用户生日节点！";
    return false;
  }
  // The wire form; a birthday that doesn't read leaves today's date.
  if (const std::optional<SYSTEMTIME> date = DateOf(birthday)) m_Birthday = *date;
  const std::pair<const char*, CString*> optional[] = {
      {"Job", &m_strJob},         {"Tel", &m_strTel},         {"Fax", &m_strFax},         {"MobileTel", &m_strMobile},
      {"Country", &m_strCountry}, {"State", &m_strState},     {"City", &m_strCity},       {"Address", &m_strAddress},
      {"PostCode", &m_strPostCode}, {"Email", &m_strEmail}};
  // Absence of these isn't an error. The country has no control in the dialog, so the value read
  // here is the one SaveUser sends back.
  for (const auto& [element, field] : optional) *field = user.GetValue(element);
  // Both amounts are held in units of 10,000; SaveUser multiplies them by kCapitalUnit for the
  // request.
  m_nTrustCapital = CapitalOf(user.GetValue("TrustCapital"));
  m_nContribute = CapitalOf(user.GetValue("ContributeIncome"));
  m_bHasUserDoc = IsFlagTrue(user.GetValue("HasUserDoc"));
  return true;
}

// Shows the text for the given control and returns true in every case, so that a check can refuse
// and leave with "return !Refuse(...)", which yields false.
bool CUserDlg::Refuse(const char* text, int control) {
  RefuseEntry(*this, text, control);
  return true;
}

// Stops at the first refusal, so the order of the checks decides which message the user sees. The
// trimming affects the members only, and the passwords are left out of it: blanks in them count.
bool CUserDlg::CheckFields() {
  for (CString* field : {&m_strName, &m_strNickname, &m_strJob, &m_strAccount, &m_strCardType, &m_strCardID,
                         &m_strAddress, &m_strPostCode, &m_strState, &m_strCity, &m_strEmail, &m_strMobile})
    field->Trim();
  const bool special = CQorWMFrame::IsSpecialEdition();
  // Starts out true only at the refused length, so the loop is skipped for any other account, the
  // empty one included.
  bool allDigits = m_strAccount.GetLength() == kAccountDigitsRefused;
  for (int i = 0; allDigits && i < m_strAccount.GetLength(); ++i) allDigits = m_strAccount[i] >= '0' && m_strAccount[i] <= '9';
  if (m_strAccount.IsEmpty()) return !Refuse("请输入用户账号！", kAccountId);
  if (std::string_view(m_strAccount.GetString()).find_first_of(kAccountForbidden) != std::string_view::npos) return !Refuse("用户帐号中包含无效的字符！", kAccountId);
  if (allDigits) return !Refuse("用户名不能够为12位数字！", kAccountId);
  if (m_strName.IsEmpty()) return !Refuse("请输入用户姓名！", kNameId);
  if (m_strSex.IsEmpty()) return !Refuse("请选择性别！", kSexId);
  // Only the length is checked, and only for this card type: 15 or 18 characters pass, 17 are
  // refused. Another type may even come with an empty number.
  if (m_strCardType == kIdentityCard && m_strCardID.GetLength() != 15 && m_strCardID.GetLength() != 18)
    return !Refuse("身份证号码现阶段只能是15位或者18位！", kCardIdId);
  // The special edition requires a mobile number and leaves the email optional; otherwise it is
  // the reverse. An email that is given needs an @ in both cases.
  if (special && m_strMobile.IsEmpty()) return !Refuse("请输入手机号码！", kMobileId);
  if (!special && m_strEmail.IsEmpty()) return !Refuse("请输入您的Email！", kEmailId);
  if (!m_strEmail.IsEmpty() && m_strEmail.Find('@') < 0) return !Refuse("请输入正确的Email！", kEmailId);
  if (m_strState.IsEmpty()) return !Refuse("请选择所在省份！", kStateId);
  if (m_strCity.IsEmpty()) return !Refuse("请输入所在城市！", kCityId);
  if (m_strPassword != m_strConfirm) return !Refuse("密码与确认密码不符！", kPasswordId);
  constexpr char kOverflowText[] = "输入的数字小于0或者过大，会导致计算溢出！";
  // Negative amounts are refused in both editions. Zero is accepted here and refused further down
  // in the special edition.
  if (m_nTrustCapital < 0) return !Refuse(kOverflowText, kTrustCapitalId);
  if (m_nContribute < 0) return !Refuse(kOverflowText, kContributeId);
  if (special && m_nTrustCapital == 0) return !Refuse("请输入托管资产！", kTrustCapitalId);
  if (special && m_nContribute == 0) return !Refuse("请输入贡献度！", kContributeId);
  return true;
}

void CUserDlg::OnOK() {
  if (!UpdateData(TRUE) || !CheckFields()) return;
  // Must come after CheckFields, which compares both boxes, and before SaveUser, which would
  // otherwise send the MD5 text of the placeholder. If saving fails, the boxes still hold the
  // placeholder and the next OK reads it again.
  if (m_nMode == kModeModify && m_strPassword == kPasswordPlaceholder) m_strPassword.Empty();
  if (!SaveUser()) return;
  // The dialog stays open after a successful add. If the user then cancels, DoModal returns
  // IDCANCEL although users were added, so a caller can't take that result to mean that nothing
  // changed.
  if (m_nMode == kModeAdd && m_bKeepOpen) {
    CString text;
    text.Format("添加用户成功，用户“%s”的用户编号为：%s！", m_strAccount.GetString(), m_strUserID.GetString());
    ::MessageBoxA(m_hWnd, text, kPromptCaption, MB_OK | MB_ICONINFORMATION);
    ClearForNextUser();
    return;
  }
  EndDialog(IDOK);
}

void CUserDlg::ClearForNextUser() {
  // Empties controls, not members; the next UpdateData carries the blanks over. Whatever isn't
  // listed, such as province, city and passwords, stays for the next user.
  for (const int id : {kUserIdId, kAccountId, kNameId, kNicknameId, kCardIdId}) SetDlgItemText(id, "");
  GotoDlgCtrl(GetDlgItem(kAccountId));
}

// Builds and sends the request for either mode and shows its own error message. False tells OnOK
// to keep the dialog open.
bool CUserDlg::SaveUser() {
  const bool adding = m_nMode == kModeAdd;
  WorkroomRequest request(adding ? "AddUser" : "ModUser");
  CQorNode* user = request.Body().AddNode("User");
  char birthday[32];
  // Zero padding gives the fixed form, such as 1990-03-07. Three 16-bit numbers and two dashes
  // take at most 17 characters, so the buffer is large enough.
  std::snprintf(birthday, sizeof birthday, "%04d-%02d-%02d", m_Birthday.wYear, m_Birthday.wMonth, m_Birthday.wDay);
  const std::pair<const char*, CString> texts[] = {
      {"UserAccount", m_strAccount}, {"UserID", m_strUserID}, {"Name", m_strName}, {"Nickname", m_strNickname},
      {"Job", m_strJob},             {"Sex", m_strSex},       {"Birthday", birthday}, {"CardType", m_strCardType},
      {"CardID", m_strCardID},       {"Tel", m_strTel},       {"Fax", m_strFax},   {"Email", m_strEmail},
      {"MobileTel", m_strMobile},    {"Country", m_strCountry}, {"State", m_strState}, {"City", m_strCity},
      {"Address", m_strAddress},     {"PostCode", m_strPostCode}};
  for (const auto& [element, text] : texts) user->AddNode(element, text);
  // The conversion comes before the multiplication because a long has 32 bits on Windows: an entry
  // of 300000 in units of 10,000 makes 3000000000, which is past its limit of 2147483647.
  user->AddNode("TrustCapital", static_cast<double>(m_nTrustCapital) * kCapitalUnit);
  user->AddNode("ContributeIncome", static_cast<double>(m_nContribute) * kCapitalUnit);
  user->AddNode("Version", kVersion);
  // An empty password leaves out both elements. In modify mode this is how an unchanged password
  // gets here.
  if (!m_strPassword.IsEmpty()) {
    user->AddNode("Password", CZylDataChannelCtrl::GetMD5(m_strPassword));
    user->AddNode("IsMD5", kTrue);
  }
  user->AddNode("HasUserDoc", FlagText(m_bHasUserDoc));
  // The group is a sibling of the user node, not part of it, and is sent for a new user only.
  if (adding) request.Body().AddMultiLevelNode("Group/GroupID", m_strInitialGroup);
  CString failure;
  // A new user is routed by the initial group, an existing one by the user id.
  if (!request.Send(adding ? m_strInitialGroup : m_strUserID)) {
    failure = ReasonOrUnknown(request.Error());
  } else if (adding) {
    // An add counts as done only when the answer names the new id. The member is replaced after
    // both checks, so a failure leaves its old value.
    CString userId;
    if (!request.Answer() || !request.Answer()->GetValue("User/UserID", userId))
      failure = "无法找到用户代码节点！";
    else if (userId.IsEmpty())
      failure = "返回的用户代码为空！";
    else
      m_strUserID = userId;
  }
  // An empty text stands for success, which is why each failing branch above has to set one.
  if (failure.IsEmpty()) {
    // Shows the new id behind the success message of OnOK; if the dialog stays open,
    // ClearForNextUser then empties the box.
    if (adding) SetDlgItemText(kUserIdId, m_strUserID);
    return true;
  }
  CString text;
  text.Format("无法%s用户:\n%s！", adding ? "添加" : "修改", failure.GetString());
  ::MessageBoxA(m_hWnd, text, kErrorCaption, MB_OK | MB_ICONERROR);
  return false;
}
