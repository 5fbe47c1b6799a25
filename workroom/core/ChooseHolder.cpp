/*
 * Starts the chooser at the root group and copies the pick into strings of its own; a cancelled
 * dialog and an OK without a selection both give nullopt, so callers test one case.
 */
#include "core/ChooseHolder.h"

#include "core/WorkroomRecord.h"
#include "qorclbas/ChooseUserDlg.h"
#include "win/textfield.h"

namespace atelion {

std::optional<ChosenHolder> ChooseHolder(const CString& route, ChooseKind kind) {
  CChooseUserDlg chooser;
  chooser.Init(route, static_cast<int>(kind), win::FieldText(g_WorkroomRecord.GroupID).c_str());
  if (chooser.DoModal() != IDOK) return std::nullopt;
  USERGROUP record = {};
  int isUser = 0;
  if (!chooser.GetSelectedUserOrGroup(&record, &isUser)) return std::nullopt;
  return ChosenHolder{win::FieldText(record.szID).c_str(), win::FieldText(record.szAccount).c_str(),
                      win::FieldText(record.szName).c_str(), isUser != 0};
}

}  // namespace atelion
