#include "windows/ZylView_Archives.h"

#include <string>

#include "core/KestroModule.h"
#include "road/KestroFunView.h"
#include "views/FrameLink.h"
#include "views/ToolBarResources.h"
#include "zylfc/ZylToolBar.h"
#include "zylfclng/ZylFCLng.h"

using namespace kestro;

namespace {

std::string Lng(const char* text) { return GetLngText(kLngGroup, kLngId, text).GetString(); }

}  // namespace

IMPLEMENT_DYNCREATE(CZylView_Archives, CZylArchivesView)

BEGIN_MESSAGE_MAP(CZylView_Archives, CZylArchivesView)
  ON_WM_CREATE()
END_MESSAGE_MAP()

int CZylView_Archives::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylArchivesView::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterViewToolBars();
  ModuleResourceScope resources;
  const std::vector<UINT>& buttons = ArchivesToolBarButtons();
  LoadToolBar(kArchivesBitmapId, 0xFF00FF, buttons.data(), static_cast<int>(buttons.size()), 16, 16,
              kArchivesToolBarName, nullptr, GetParent());
  return 0;
}

void CZylView_Archives::SetTabMenuCommands(UINT newCommand, UINT modifyCommand, UINT deleteCommand) {
  m_nNewCommand = newCommand;
  m_nModifyCommand = modifyCommand;
  m_nDeleteCommand = deleteCommand;
}

void CZylView_Archives::BuildTabMenu(CMenu& menu, LPCSTR name) const {
  menu.CreatePopupMenu();
  const UINT newState = g_pKestroFrame && g_pKestroFrame->m_nMultiLinkFlag == 0 ? MF_GRAYED : MF_ENABLED;
  menu.AppendMenu(MF_STRING | newState, m_nNewCommand, Lng("新建连接").c_str());
  const std::string tab = name ? name : "";
  menu.AppendMenu(MF_STRING, m_nModifyCommand, FillPlaceholder(Lng("修改连接:%s"), "%s", tab).c_str());
  menu.AppendMenu(MF_STRING, m_nDeleteCommand, FillPlaceholder(Lng("删除连接:%s"), "%s", tab).c_str());
}

void CZylView_Archives::OnArchivesFrameRButtonUp(int code, CPoint point, LPCSTR title, int /*index*/) {
  if (code != kZylArchivesTabFrame) return;
  CMenu menu;
  BuildTabMenu(menu, title);
  const UINT chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD, point.x, point.y, 0, GetSafeHwnd(), nullptr);
  CWnd* frame = GetParent();
  if (chosen != 0 && frame) frame->PostMessage(WM_COMMAND, chosen, 0);
}
