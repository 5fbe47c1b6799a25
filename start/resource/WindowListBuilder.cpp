#include "resource/WindowListBuilder.h"

#include <algorithm>
#include <array>

#include "win/gbk.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace dawnpad {
namespace {

// A row applies in its edition, in every edition when its edition is 0, and every row applies in edition 0.
// A row with view id 0 matches by name only.
struct ExclusionRow {
  int viewId;
  const char* name;
  int edition;
};

constexpr int kAllEditions = 0;
constexpr int kMessagingEdition = 0x2000002;

constexpr ExclusionRow kExclusionTable[] = {
    {1901, "Brev图表", kAllEditions},
    {1905, "指数贡献", kAllEditions},
    {0, "十大股东搜索", kAllEditions},
    {0, "投资管理", kAllEditions},
    {0, "走势回放", kAllEditions},
    {3001, "ZylmarPyxtalk", kMessagingEdition},
    {0, "Zylmar消息接收器", kMessagingEdition},
    {0, "Zylmar消息编辑器", kMessagingEdition},
    {108, "开始页", kMessagingEdition},
    {999, "工作台", kMessagingEdition},
    {999, "工作台", 0x300000D},
    {999, "工作台", 0x300000C},
    {999, "工作台", 0x3000012},
    {999, "工作台", 0x3000013},
    {999, "工作台", 0x3000014},
    {0, "历史聊天记录", kMessagingEdition},
    {0, "论坛", kMessagingEdition},
    {1200, "服务器项目管理", kAllEditions},
    {1201, "服务器报警", kAllEditions},
    {1202, "服务器筛选", kAllEditions},
    {1203, "服务器指标", kAllEditions},
    {1204, "服务器栏目", kAllEditions},
};

// View ids the list never holds: 0 (no view id; exclusion rows with it match by name) and 1000.
constexpr int kNoViewId = 0;
constexpr int kUnlistedViewId = 1000;

// The pinyin text with its NUL ends before the caption starts, so that neither runs into the other: at most
// 22 initials, made from as many characters of the caption.
constexpr std::size_t kPinyinRoom = WindowListEntry::kCaptionOffset - WindowListEntry::kPinyinOffset;
static_assert(kPinyinRoom <= WindowListEntry::kPinyinWidth);

bool RowApplies(const ExclusionRow& row, int oemEdition) {
  return oemEdition == kAllEditions || row.edition == kAllEditions || row.edition == oemEdition;
}

bool RowMatches(const ExclusionRow& row, int viewId, std::string_view name) {
  return (row.viewId != kNoViewId && row.viewId == viewId) || name == row.name;
}

bool IsListed(const RegisteredView& view, int oemEdition) {
  return view.id != kNoViewId && view.id != kUnlistedViewId && !view.name.empty() &&
         !IsExcludedFromWindowList(view.id, view.name, oemEdition);
}

// The pinyin initials of the caption's first characters, never cut inside one.
std::string PinyinOf(std::string_view caption) {
  const std::string source(win::FirstGbkChars(caption, kPinyinRoom - 1));
  std::array<char, kPinyinRoom> pinyin{};
  CZylDataChannelCtrl::CreatePyCode(source.c_str(), pinyin.data(), static_cast<int>(pinyin.size()));
  return pinyin.data();
}

}  // namespace

bool IsExcludedFromWindowList(int viewId, std::string_view name, int oemEdition) {
  for (const ExclusionRow& row : kExclusionTable)
    if (RowApplies(row, oemEdition) && RowMatches(row, viewId, name)) return true;
  return false;
}

std::string WindowListCaption(const RegisteredView& view) {
  return (view.alias.empty() ? view.name : view.alias) + "(窗口)";
}

std::vector<BYTE> BuildWindowList(const std::vector<RegisteredView>& views, int oemEdition) {
  std::vector<BYTE> list;
  for (const RegisteredView& view : views) {
    if (!IsListed(view, oemEdition)) continue;
    WindowListEntry entry;
    entry.viewId = static_cast<std::uint32_t>(view.id);
    entry.caption = WindowListCaption(view);
    entry.pinyin = PinyinOf(entry.caption);
    entry.secondValue = view.secondValue;
    list.resize(list.size() + WindowListEntry::kSize);
    EncodeWindowListEntry(entry, list.data() + list.size() - WindowListEntry::kSize);
  }
  list.resize(list.size() + WindowListEntry::kSize);  // the zero entry that ends the list
  return list;
}

bool KeepWindowList(WindowList& list, const std::vector<BYTE>& bytes) {
  const auto entries = static_cast<int>(bytes.size() / WindowListEntry::kSize);
  const bool unchanged =
      list.Data() && list.Count() + 1 == entries && std::equal(bytes.begin(), bytes.end(), list.Data());
  if (unchanged) return false;
  list.Reset(entries - 1);
  std::copy(bytes.begin(), bytes.end(), list.Entry(0));
  return true;
}

}  // namespace dawnpad
