// What the resource object registers with the host and the language library when the host starts it.
#include "conversation/ConversationClasses.h"
#include "core/ResourceIds.h"
#include "core/SystemMessages.h"
#include "core/TextGroups.h"
#include "core/ZylQorQQResource.h"
#include "panel/KivCtrlView.h"
#include "panel/ZylWndQorQQStatus.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfclng/ZylFCLng.h"

namespace {

constexpr char kProductName[] = "Pyxtalk";
constexpr char kModuleTitle[] = "ZylmarPyxtalk";

struct TextGroup {
  int id;
  const char* name;
  int number;
};
constexpr TextGroup kTextGroups[] = {
    {murmelo::kLngMenus, "菜单", 1},     {murmelo::kLngWords, "词汇", 2},     {murmelo::kLngToolBars, "工具条", 3},
    {murmelo::kLngDialogs, "对话框", 4}, {murmelo::kLngPrompts, "提示", 5},   {murmelo::kLngHypertext, "超文本", 6},
    {murmelo::kLngLists, "列表", 7}};

constexpr RECT kDockViewRect = {20, 20, 600, 430};

// One row of the table in RegisterDockViews. The six numbers go to LoadDockView as its last six
// arguments in array order, so their places matter and not just their values.
struct DockView {
  int id;
  const char* caption;
  DWORD style;
  UINT icon;
  CRuntimeClass* viewClass;
  int numbers[6];
};

constexpr char kStatusPacketType[] = "MSG_QQ";
constexpr int kDocumentFileTypeId = 3001;
constexpr DWORD kDocumentFileTypeStyle = 0x50000000;
constexpr int kForumEditorTemplateId = 3002;

}  // namespace

// Answers 1 whatever the steps gave: a status window or dock view the host does not deliver is
// skipped, and the steps after it still run.
int CZylQorQQResource::OnInitResource() {
  RegisterTextGroups();
  RegisterStatusWindow();
  RegisterDockViews();
  RegisterSystemMessages();
  RegistZylFileType(kModuleTitle, kDocumentFileTypeId, 0, RUNTIME_CLASS(CZFtQQ), kDocumentFileTypeStyle);
  RegistZylWndTemplate(kForumEditorTemplateId, 0, "超文本视图", "窗口", "", RUNTIME_CLASS(CZylBBSEditView), 0);
  return 1;
}

void CZylQorQQResource::RegisterTextGroups() {
  // The ids come from TextGroups.h, which the look-ups in Texts.h use too, so a new group needs
  // its constant there and a row in this table.
  for (const TextGroup& group : kTextGroups) RegisterLngGroup(group.id, kProductName, group.name, group.number);
}

void CZylQorQQResource::RegisterStatusWindow() {
  constexpr int kStatusWindowWidth = 80;
  // The cast gives null both when the host made no window and when it made one of another class;
  // then neither the visibility nor the packet type is set below.
  m_pStatusWnd = dynamic_cast<CZylWndQorQQStatus*>(
      AddTeleMonitorWnd(RUNTIME_CLASS(CZylWndQorQQStatus), 0, kStatusWindowWidth, -1, -1));
  if (!m_pStatusWnd) return;
  m_pStatusWnd->ShowWindow(CZylAppStudioView::GetApplicationInt(kApplicationIntHideStatusWindow) ? SW_HIDE : SW_SHOW);
  RegistQorTelePacketType(kStatusPacketType, m_pStatusWnd);
}

void CZylQorQQResource::RegisterDockViews() {
  // The row order is fixed by the indexes 0 to 2 used after the loop, and the ids must equal
  // kMainPanelViewId, kChatHistoryViewId and kForumViewId, by which GetQQDisplay and its siblings
  // look the views up later.
  const DockView views[] = {
      {3001, kModuleTitle, 0x605, murmelo::kIconMainPanelView, RUNTIME_CLASS(CKivCtrlView), {3, 1, 1, 0, 1, 0}},
      {3015, "历史聊天记录", 0x80000041, murmelo::kIconChatHistoryView, RUNTIME_CLASS(CZylLocMsgManagerBaseView),
       {0, 1, 1, 0, 1, 1}},
      {3023, "论坛", 0x80000041, murmelo::kIconForumView, RUNTIME_CLASS(CQorBbsBaseView), {0, 1, 1, 0, 1, 1}},
  };
  CWnd* made[std::size(views)] = {};
  for (std::size_t i = 0; i < std::size(views); ++i) {
    const DockView& view = views[i];
    const ZylDockView* record =
        LoadDockView(view.caption, "", view.style, view.id, static_cast<int>(view.icon), kDockViewRect, view.viewClass,
                     nullptr, view.numbers[0], view.numbers[1], view.numbers[2], view.numbers[3], view.numbers[4],
                     view.numbers[5]);
    // A record without a view, or no record at all, leaves null here, and the member below then
    // keeps the value it had.
    made[i] = record ? record->pView : nullptr;
  }
  if (made[0]) m_pQQDisplay = dynamic_cast<CKivCtrlView*>(made[0]);
  if (made[1]) m_pLocMsgManagerView = dynamic_cast<CZylLocMsgManagerBaseView*>(made[1]);
  if (made[2]) m_pBbsView = dynamic_cast<CQorBbsBaseView*>(made[2]);
}

void CZylQorQQResource::RegisterSystemMessages() {
  for (const murmelo::SystemMessageKind& kind : murmelo::kSystemMessages)
    RegistSystemMessage(kind.name, kind.actionText, 2, kind.option, 0, kind.soundFile, 0, 0, "", 0);
}
