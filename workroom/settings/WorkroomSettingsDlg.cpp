/*
 * Loads one workroom's settings into the dialog's controls and sends the edited values back at OK.
 * SetWorkroom has to come before the dialog runs, because Load sends no query without it. Load
 * fills m_settings and two control copies, m_nAllowBrowse and m_strServUserShown, and the data
 * exchange moves them to the controls and back. The icon arrives as hex text, becomes a local
 * bitmap file for display, and is read from that file again when the settings are saved.
 */
#include "settings/WorkroomSettingsDlg.h"

#include <memory>

#include "core/ChooseHolder.h"
#include "core/WorkroomRecord.h"
#include "core/WorkroomRequest.h"
#include "win/bitmap.h"
#include "win/ddx.h"
#include "win/gdi.h"
#include "win/msgbox.h"
#include "win/textfield.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"

BEGIN_MESSAGE_MAP(CWorkroomSettingsDlg, CZylDialog)
ON_COMMAND(CWorkroomSettingsDlg::kChooseServUserId, &CWorkroomSettingsDlg::OnChooseServUser)
ON_COMMAND(CWorkroomSettingsDlg::kClearServUserId, &CWorkroomSettingsDlg::OnClearServUser)
END_MESSAGE_MAP()

namespace {

constexpr char kSettingsQueryFailed[] = "查询营业部设置失败：\n%s！";
constexpr char kSettingsSaveFailed[] = "修改营业部设置失败：\n%s！";
constexpr char kNameMissing[] = "请输入证券营业部或工作室名称！";
constexpr char kSettingsFileKind[] = "设置文件";

// Gives nullopt when the read returns no buffer. The string is built from the reported length, not
// up to a terminator, because bitmap bytes contain zeros. The unique_ptr frees the buffer with
// delete[] on every path.
std::optional<std::string> ReadFile(const CString& path) {
  int length = 0;
  const std::unique_ptr<char[]> data(CZylDataChannelCtrl::read_ZfcFile(path, -1, &length, nullptr, nullptr, 0, 0));
  if (!data) return std::nullopt;
  return std::string(data.get(), static_cast<std::size_t>(length));
}

}  // namespace

CWorkroomSettingsDlg::CWorkroomSettingsDlg(CWnd* parent) : CZylDialog(kTemplateId, parent) {}

CWorkroomSettingsDlg::~CWorkroomSettingsDlg() {
  // The static control displays the bitmap without owning it, so the dialog deletes the handle.
  if (m_hBitmap) DeleteObject(m_hBitmap);
}

void CWorkroomSettingsDlg::SetWorkroom(const CString& workroomId) {
  m_strWorkroomID = workroomId;
  m_bGiven = true;
}

void CWorkroomSettingsDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kPictureId, m_Picture);
  DDX_Text(pDX, kWorkroomId, m_strWorkroomID);
  DDX_Text(pDX, kNameId, m_settings.name);
  DDX_Text(pDX, kRemarkId, m_settings.remark);
  DDX_Check(pDX, kAllowBrowseId, m_nAllowBrowse);
  DDX_Text(pDX, kServUserId, m_strServUserShown);
  DDX_Text(pDX, kMainPathId, m_settings.mainPath);
}

BOOL CWorkroomSettingsDlg::OnInitDialog() {
  // Loading comes before the base class call, whose data exchange copies the members into the
  // controls. The picture is set after that call, because m_Picture is attached to its control
  // only by the exchange.
  const bool loaded = Load();
  const BOOL result = CZylDialog::OnInitDialog();
  if (!loaded) {
    EndDialog(IDCANCEL);
  } else if (m_hBitmap) {
    m_Picture.SetBitmap(m_hBitmap);
    m_Picture.ShowWindow(SW_SHOW);
  }
  return result;
}

bool CWorkroomSettingsDlg::Load() {
  atelion::WaitCursor wait;
  atelion::WorkroomRequest request("Workroom!Query");
  request.Body().AddMultiLevelNode("Workroom/WorkroomID", m_strWorkroomID);
  if (!m_bGiven || !request.Send(m_strWorkroomID)) {
    atelion::ShowWarning(kSettingsQueryFailed, request.Error());
    return false;
  }
  CQorNode* workroom = nullptr;
  if (CQorNode* answer = request.Answer(); answer && answer->SelectSingleNode("Workroom", &workroom) && workroom) {
    m_settings = atelion::SettingsOf(*workroom);
    ShowIcon(workroom->GetValue("Icon"));
  }
  m_nAllowBrowse = m_settings.allowBrowse ? 1 : 0;
  // The control starts with the id and shows a name after a choice. This separate member takes the
  // control's text at OK, so m_settings.servUserId keeps the id that is sent.
  m_strServUserShown = m_settings.servUserId;
  return true;
}

void CWorkroomSettingsDlg::ShowIcon(const CString& hex) {
  const std::optional<std::string> bytes =
      atelion::IconBytesOf({hex.GetString(), static_cast<std::size_t>(hex.GetLength())});
  const std::string_view id(m_strWorkroomID.GetString(), static_cast<std::size_t>(m_strWorkroomID.GetLength()));
  // The id becomes a file name, so it is checked before the path is built: 001001W00001 gives
  // "001001W00001.bmp" in the users' data folder.
  if (!bytes || !atelion::IsPlainWorkroomId(id)) return;
  CString path;
  path.Format("%s\\%s.bmp", CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUsersData),
              m_strWorkroomID.GetString());
  const int length = static_cast<int>(bytes->size());
  if (!CZylDataChannelCtrl::write_ZfcFile(path, bytes->data(), -1, length, -1, -1, kSettingsFileKind, 0)) return;
  // Set only once the file is written, since OnOK reads the icon back from this path. It stays set
  // even if the image then fails to load, so the icon is still sent.
  m_strIconFile = path;
  if (m_hBitmap) DeleteObject(m_hBitmap);
  m_hBitmap = static_cast<HBITMAP>(LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

void CWorkroomSettingsDlg::OnChooseServUser() {
  const std::optional<atelion::ChosenHolder> chosen =
      atelion::ChooseHolder(atelion::RouteOf(m_strWorkroomID), atelion::ChooseKind::kUsers);
  if (!chosen) return;
  m_settings.servUserId = chosen->id;
  SetDlgItemText(kServUserId, chosen->name);
}

void CWorkroomSettingsDlg::OnClearServUser() {
  m_settings.servUserId.Empty();
  SetDlgItemText(kServUserId, "");
}

void CWorkroomSettingsDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  m_settings.allowBrowse = m_nAllowBrowse != 0;
  // Trim changes its string in place, so the check works on a copy. A name of blanks alone is
  // refused, while " A " stays in m_settings as typed.
  CString name = m_settings.name;
  if (name.Trim().IsEmpty()) {
    atelion::ShowMessage("%s", kNameMissing, atelion::kPromptCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  const std::optional<std::string> icon = m_strIconFile.IsEmpty() ? std::nullopt : ReadFile(m_strIconFile);
  atelion::WorkroomRequest request("Workroom!ModSettings");
  atelion::AddSettingsElements(*request.Body().AddNode("Workroom"), m_strWorkroomID, m_settings, icon);
  if (!request.Send(m_strWorkroomID)) {
    atelion::ShowWarning(kSettingsSaveFailed, request.Error());
    return;
  }
  EndDialog(IDOK);
}
