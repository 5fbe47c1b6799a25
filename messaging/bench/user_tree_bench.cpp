// The user tree at the size of the largest user lists: 100 groups of 199 contacts (19,900 contacts, every one
// with a note in kivconfig.ini), rebuilt from the tables by the main panel (group items, every contact's
// label with its note, the items), beside filling the same tree from labels made beforehand in the same run.
// The settings file is freshly written, as after a note was edited, so a reading of the file per contact
// would show.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/shared_fixture.h"
#include "core/ZylQorQQResource.h"
#include "host/ZylHost.h"
#include "panel/GroupTreeNotes.h"
#include "panel/KivCtrlView.h"
#include "session/DisplayLock.h"
#include "views/BaseTreeView.h"
#include "views/LinkManView.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/textfield.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/TempFolder.h"

namespace {

using murmelo::bench::SharedFixture;

constexpr int kGroups = 100;
constexpr int kPerGroup = 199;
constexpr char kConfigFile[] = "C:\\ZylQor\\kivconfig.ini";

// A label made beforehand: its text, image, row and group item.
struct Label {
  CString text;
  int image;
  int row;
  int group;
};

// The module under a host of its own, logged in with the group table and the contacts, and their notes.
class TreeFixture {
 public:
  TreeFixture() {
    win::SetFileSystemRoot(root_.Path().string());
    std::filesystem::create_directories(root_.Path() / "c/zylqor/zylconfig");
    zylfc::SetClientHome("C:\\ZylQor");
    host_.AddHostResource(90000, "Murmelo", "", std::make_unique<CZylQorQQResource>());
    host_.Start();
    panel_ = CZylQorQQResource::GetResource()->GetQQDisplay(1);
    panel_->m_strConfigFile = kConfigFile;
    std::vector<GROUP_INFO> groups;
    std::vector<FRIEND_INFO> contacts;
    std::string notes = "[UserConfigInfo]\r\n";
    for (int group = 0; group < kGroups; ++group) {
      GROUP_INFO row;
      row.strGroupID.Format("G%d", group);
      row.strName.Format("组%d", group);
      row.strSupGroupID = "G0";
      row.nLayer = group == 0 ? 1 : 2;
      groups.push_back(row);
      for (int i = 0; i < kPerGroup; ++i) contacts.push_back(Contact(static_cast<int>(contacts.size()), group, notes));
    }
    panel_->m_groups.Replace(std::move(groups));
    panel_->m_contacts.Replace(std::move(contacts));
    panel_->RebuildUserIndex();
    std::FILE* file = win::OpenFile(kConfigFile, "wb");
    if (!file) throw std::runtime_error("kivconfig.ini can't be written");
    std::fwrite(notes.data(), 1, notes.size(), file);
    std::fclose(file);
    tree_ = panel_->GetUserList()->GetContactTree();
    MakeLabels();
  }
  ~TreeFixture() { host_.Shutdown(); }

  CKivCtrlView& Panel() { return *panel_; }

  // The tree filled from the labels made beforehand, the way the rebuild fills it.
  void FillFromLabels() {
    tree_->DeleteAllItems();
    std::vector<HTREEITEM> groupItems;
    const HTREEITEM root = tree_->InsertItem("组0", 1, 1, TVI_ROOT, TVI_LAST);
    groupItems.push_back(root);
    for (int group = 1; group < kGroups; ++group) groupItems.push_back(tree_->InsertItem("组", 1, 1, root, TVI_LAST));
    for (const Label& label : labels_)
      tree_->InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, label.text, label.image, label.image, 0,
                        0, label.row, groupItems[static_cast<std::size_t>(label.group)], TVI_LAST);
    for (HTREEITEM item : groupItems) tree_->Expand(item, TVE_EXPAND);
  }

 private:
  static FRIEND_INFO Contact(int number, int group, std::string& notes) {
    FRIEND_INFO row;
    const std::string userId = "001001" + std::to_string(100000 + number);
    win::CopyToField(row.szUserID, userId);
    row.nGroup = group;
    row.nRights = kFriendRightShown;
    row.strNickname.Format("联系人%05d", number);
    row.strJob = "经理";
    notes += userId + "=备注" + std::to_string(number) + "\r\n";
    return row;
  }

  void MakeLabels() {
    CQQDisplayLock lock;
    const murmelo::panel::UserNotes notes(kConfigFile);
    for (int row = 0; row < panel_->m_contacts.GetCount(); ++row) {
      FRIEND_INFO& contact = *panel_->GetUser(row);
      int image = 0;
      DWORD order = 0;
      const CString note = notes.NoteOf(win::FieldText(contact.szUserID).c_str());
      labels_.push_back({panel_->GetContactLabel(contact, image, order, note), image, row, contact.nGroup});
    }
  }

  zyltest::TempFolder root_{"user_tree_bench"};
  zylhost::ZylHost host_;
  CKivCtrlView* panel_ = nullptr;
  CBaseTreeView* tree_ = nullptr;
  std::vector<Label> labels_;
};

void BM_RebuildUserTree(benchmark::State& state) {
  TreeFixture& fixture = SharedFixture<TreeFixture>();
  for (auto _ : state) fixture.Panel().RebuildUserTree();
  state.SetItemsProcessed(state.iterations() * kGroups * (kPerGroup + 1));
}
BENCHMARK(BM_RebuildUserTree)->Unit(benchmark::kMillisecond);

void BM_FillFromLabelsMadeBefore(benchmark::State& state) {
  TreeFixture& fixture = SharedFixture<TreeFixture>();
  for (auto _ : state) fixture.FillFromLabels();
  state.SetItemsProcessed(state.iterations() * kGroups * (kPerGroup + 1));
}
BENCHMARK(BM_FillFromLabelsMadeBefore)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return murmelo::bench::RunBenchmarks<TreeFixture>(argc, argv); }
