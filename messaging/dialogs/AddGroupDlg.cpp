/*
 * Builds and runs a small form that takes one name and closes with IDOK when the name passes two
 * checks. The template is laid out in code and registered by the constructor under the id that the
 * base class is given. OnOK pulls the text through DoDataExchange, then tests it; a refusal
 * returns before EndDialog, so the form stays open.
 */
#include "dialogs/AddGroupDlg.h"

#include <string_view>

#include "core/ModuleDialogs.h"
#include "core/TextGroups.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "win/edit.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngDialogs;

namespace {

constexpr char kAddGroupCaption[] = "添加一个新组";
// Characters a group name may not hold.
constexpr char kRefusedCharacters[] = "<>&\"";

win::DialogTemplate AddGroupTemplate() {
  using Dlg = CAddGroupDlg;
  return {.caption = kAddGroupCaption,
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 186,
          .cy = 49,
          .items = {win::dlg::DefPushButton("确定", IDOK, 70, 30, 50, 14),
                    win::dlg::PushButton("取消", IDCANCEL, 129, 30, 50, 14),
                    win::dlg::LText("组名称：", Dlg::kLabelId, 7, 10, 40, 8),
                    win::dlg::EditText(Dlg::kNameEditId, 50, 8, 129, 12, ES_AUTOHSCROLL)}};
}

bool HoldsRefusedCharacter(const CString& name) {
  // None of them is a byte of a double-byte character.
  const std::string_view text(name.GetString(), static_cast<std::size_t>(name.GetLength()));
  // GBK trail bytes start at 0x40, while the four characters are 0x3C, 0x3E, 0x26 and 0x22, so a
  // byte search cannot stop inside a Chinese character.
  return text.find_first_of(kRefusedCharacters) != std::string_view::npos;
}

// The notice "Kiv提示：\n<text>" with both parts in the language of the dialogs.
void ShowRefusal(LPCSTR text) {
  CString notice;
  notice.Format("Kiv%s：\n%s", GetLngText(kLngDialogs, 0, "提示").GetString(),
                GetLngText(kLngDialogs, 0, text).GetString());
  CZylDataChannelCtrl::ShowSystemMessageInfo(notice);
}

}  // namespace

CAddGroupDlg::CAddGroupDlg(CWnd* owner) : CZylDialog(kTemplateId, owner) {
  murmelo::RegisterTemplateOnce<CAddGroupDlg>(AddGroupTemplate);
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

void CAddGroupDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kNameEditId, m_strGroupName);
}

void CAddGroupDlg::OnOK() {
  // Copies the edit box into m_strGroupName first; without it the checks would see the text the
  // form opened with.
  if (!UpdateData(TRUE)) return;
  if (m_strGroupName.IsEmpty()) {
    ShowRefusal("组名称未填！");
    return;
  }
  if (HoldsRefusedCharacter(m_strGroupName)) {
    ShowRefusal("名称中不能带有< 、> 、& 、\" ");
    return;
  }
  EndDialog(IDOK);
}
