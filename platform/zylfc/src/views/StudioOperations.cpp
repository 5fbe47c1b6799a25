// The studio view's operations on the host's menu bar, file types and views: each is recorded as a host call
// and what it sets is kept in the host's studio registrations.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

#include "CallerTexts.h"
#include "win/bitmap.h"
#include "win/menu.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfclng/ZylFCLng.h"

namespace zylfc {
namespace {

// One instance serves the whole process. The mutex guards both kept and language, so either is
// read or written only with it held. The bitmaps and icons inside kept are copies owned by this
// state.
struct StudioState {
  std::mutex mutex;
  StudioRegistrationList kept;  // its view aliases stay empty: the view registry holds them
  int language = kLanguageSimplifiedChinese;
};

// The object is made on the first call and never deleted, so no static destructor can take the
// mutex or the lists away from a late caller.
StudioState& Studio() {
  static StudioState* state = new StudioState;  // reached from module libraries unloading at any time
  return *state;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Puts only the presence of a handle into the recorded text, not its value.
std::string HandleText(const void* handle) { return handle ? "yes" : "none"; }

// What a style or icon belongs to: a file type (with its sub-type) or a view by name or by id.
struct Target {
  std::string name;
  // Zero means the target is known by its name. A target with an empty name and id zero names
  // nothing, and the Modify functions refuse it.
  int id = 0;
  std::string subType;

  // A non-zero id wins over the name: kind "view" with id 7 gives view 7, while kind "file type"
  // with name "a" and sub-type "b" gives file type "a", sub-type "b".
  std::string Describe(std::string_view kind) const {
    std::string text = std::string(kind) + " " + (id != 0 ? std::to_string(id) : Quoted(name));
    return subType.empty() ? text : text + ", sub-type " + Quoted(subType);
  }
};

Target NamedTarget(LPCSTR name, LPCSTR subType = nullptr) { return {Text(name), 0, Text(subType)}; }
Target ViewById(int viewId) { return {"", viewId, ""}; }

// The entry of target in list (StudioStyle or StudioIcon), added at the end with its value empty when new.
template <class Entry>
Entry& EntryOf(std::vector<Entry>& list, const Target& target) {
  // All three parts must match, so a file type with a sub-type and the same file type without one
  // have separate entries.
  auto found = std::ranges::find_if(list, [&](const Entry& entry) {
    return entry.name == target.name && entry.id == target.id && entry.subType == target.subType;
  });
  if (found != list.end()) return *found;
  // The reference points into the vector and is good only until the next insertion, so callers
  // keep the mutex held while they use it.
  return list.emplace_back(Entry{target.name, target.id, target.subType, {}});
}

// Shared by the style operations; the member pointer picks which list of the registrations is
// changed. The call is recorded before the target is checked, so a refused call shows up in the
// record too.
BOOL ModifyStyle(std::vector<StudioStyle> StudioRegistrationList::*list, std::string_view operation, std::string_view kind,
                 const Target& target, DWORD remove, DWORD add) {
  RecordHostCall(operation, target.Describe(kind) + ", remove " + Hex(remove) + ", add " + Hex(add));
  if (target.name.empty() && target.id == 0) return FALSE;
  StudioState& studio = Studio();
  std::lock_guard lock(studio.mutex);
  StudioStyle& entry = EntryOf(studio.kept.*list, target);
  // Bits are removed first and added second, so a bit in both masks ends up set: style 0x5 with
  // remove 0x1 and add 0x3 becomes 0x4, then 0x7.
  entry.style = (entry.style & ~remove) | add;
  return TRUE;
}

// The host keeps its own copy of an icon it is given; a handle that is no icon is refused.
BOOL ModifyIcon(std::vector<StudioIcon> StudioRegistrationList::*list, std::string_view operation, std::string_view kind,
                const Target& target, HICON icon, std::string extra = {}) {
  RecordHostCall(operation, target.Describe(kind) + ", icon " + HandleText(icon) + extra);
  // Checked before the icon is copied, so a refused target leaves no copy to clean up.
  if (target.name.empty() && target.id == 0) return FALSE;
  // Copied before the entry is touched: if the copy fails, the icon kept so far stays in place. A
  // null icon is accepted and clears the entry's icon, though the entry itself remains.
  HICON copy = icon ? ::CopyIcon(icon) : nullptr;
  if (icon && !copy) return FALSE;
  HICON replaced = nullptr;
  {
    StudioState& studio = Studio();
    std::lock_guard lock(studio.mutex);
    StudioIcon& entry = EntryOf(studio.kept.*list, target);
    // The old handle is taken out under the lock but destroyed after it, once no entry refers to
    // it any more.
    replaced = std::exchange(entry.icon, copy);
  }
  if (replaced) ::DestroyIcon(replaced);
  return TRUE;
}

void DeleteBitmap(HBITMAP bitmap) {
  if (bitmap) ::DeleteObject(bitmap);
}

// Entries whose icon was cleared hold null and are skipped. The caller must own the list, as the
// handles in it are dead afterwards.
void DestroyIcons(const std::vector<StudioIcon>& icons) {
  for (const StudioIcon& entry : icons)
    if (entry.icon) ::DestroyIcon(entry.icon);
}

// The aliases of the views in the host's view registry.
std::vector<StudioViewAlias> ViewAliases() {
  std::vector<StudioViewAlias> aliases;
  POSITION position = CZylDataChannelCtrl::GetFirstZylViewPosition();
  // GetNextZylView moves position forward, and the walk ends when it becomes null.
  while (position) {
    CString name;
    CString alias;
    CZylDataChannelCtrl::GetNextZylView(position, nullptr, &name, &alias, nullptr);
    // Views without an alias are left out of the result.
    if (!alias.IsEmpty()) aliases.push_back({name.GetString(), alias.GetString()});
  }
  return aliases;
}

}  // namespace

// Returns a snapshot. The lists are copies, but the bitmap and icon handles in them still belong
// to the kept state: the caller must not destroy them, and they die when the entry is replaced,
// deleted or released.
StudioRegistrationList StudioRegistrations() {
  StudioRegistrationList list;
  {
    StudioState& studio = Studio();
    std::lock_guard lock(studio.mutex);
    list = studio.kept;
  }
  // Filled in after the lock is released, so the view registry is never walked with the studio
  // mutex held.
  list.viewAliases = ViewAliases();
  return list;
}

// Empties the registrations and puts the language back to Simplified Chinese. Swapping with an
// empty list moves the handles out under the lock, so each is destroyed once, and a second call
// finds nothing left to free.
void ReleaseStudioRegistrations() {
  StudioRegistrationList released;
  {
    StudioState& studio = Studio();
    std::lock_guard lock(studio.mutex);
    std::swap(released, studio.kept);
    studio.language = kLanguageSimplifiedChinese;
    // Set under the same lock as studio.language, here and in SetHostLanguage, so that two threads
    // changing the language cannot leave the two values different.
    zylfclng::SetLngLanguage(kLanguageSimplifiedChinese);
  }
  for (const StudioMenuButton& button : released.menuBarButtons) DeleteBitmap(button.bitmap);
  DestroyIcons(released.fileTypeIcons);
  DestroyIcons(released.viewIcons);
}

// The order matters: CreateLanguageMenu derives each command id from the index in this list, so
// reordering it changes which language an id stands for.
std::vector<HostLanguageChoice> HostLanguages() {
  return {{kLanguageSimplifiedChinese, "简体中文"}, {kLanguageTraditionalChinese, "繁體中文"}, {kLanguageEnglish, "English"}};
}

int HostLanguage() {
  StudioState& studio = Studio();
  std::lock_guard lock(studio.mutex);
  return studio.language;
}

// A code page that HostLanguages does not list is refused, and the current language stays as it
// was.
bool SetHostLanguage(int codePage) {
  if (!std::ranges::any_of(HostLanguages(), [codePage](const HostLanguageChoice& choice) {
        return choice.codePage == codePage;
      }))
    return false;
  StudioState& studio = Studio();
  std::lock_guard lock(studio.mutex);
  studio.language = codePage;
  zylfclng::SetLngLanguage(codePage);
  return true;
}

}  // namespace zylfc

// An empty name or position zero is refused; negative positions are accepted.
BOOL CZylAppStudioView::RegistAppMenu(LPCSTR name, int position) {
  const std::string menuName = zylfc::Text(name);
  zylfc::RecordHostCall("RegistAppMenu", "name " + zylfc::Quoted(menuName) + ", position " + std::to_string(position));
  if (menuName.empty() || position == 0) return FALSE;
  zylfc::StudioState& studio = zylfc::Studio();
  std::lock_guard lock(studio.mutex);
  // A name is kept once. Registering it again drops the old entry and appends the new one, so A, B
  // followed by A again leaves B, A.
  std::erase_if(studio.kept.appMenus, [&](const zylfc::StudioAppMenu& menu) { return menu.name == menuName; });
  studio.kept.appMenus.push_back({menuName, position});
  return TRUE;
}

// Adds a button or replaces the one with the same id. The numbers n1, n2 and n3 go into the record
// of the call but are not kept with the button.
BOOL CZylAppStudioView::AddAppMenuButton(LPCSTR caption, int id, int n1, HBITMAP bitmap, int n2, int width, int height,
                                         COLORREF colour1, COLORREF colour2, int n3) {
  const std::string text = zylfc::Text(caption);
  zylfc::RecordHostCall("AddAppMenuButton", "caption " + zylfc::Quoted(text) + ", id " + std::to_string(id) +
                                                ", bitmap " + zylfc::HandleText(bitmap) + ", size " +
                                                std::to_string(width) + "x" + std::to_string(height) + ", colours " +
                                                zylfc::Hex(colour1) + " " + zylfc::Hex(colour2) + ", numbers " +
                                                std::to_string(n1) + " " + std::to_string(n2) + " " +
                                                std::to_string(n3));
  if (id < 0 || width < 1 || height < 1) return FALSE;
  // The caller keeps its own bitmap and the button owns this copy; zero for width and height keeps
  // the source's size. A null bitmap is allowed and gives a button without a picture.
  auto copy = bitmap ? static_cast<HBITMAP>(::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, 0)) : nullptr;
  if (bitmap && !copy) return FALSE;
  zylfc::StudioMenuButton button{id, text, copy, SIZE{width, height}, colour1, colour2};
  HBITMAP replaced = nullptr;
  {
    zylfc::StudioState& studio = zylfc::Studio();
    std::lock_guard lock(studio.mutex);
    // The id is the key. A replaced button keeps its place in the list, while a new id goes to the
    // end.
    auto same = std::ranges::find(studio.kept.menuBarButtons, id, &zylfc::StudioMenuButton::id);
    if (same != studio.kept.menuBarButtons.end()) {
      // Read before the assignment overwrites the entry, as this is the last reference to the old
      // bitmap.
      replaced = same->bitmap;
      *same = std::move(button);
    } else {
      studio.kept.menuBarButtons.push_back(std::move(button));
    }
  }
  zylfc::DeleteBitmap(replaced);
  return TRUE;
}

// Returns FALSE for an unknown id. The handle is taken from the entry before the erase and deleted
// once the lock is released.
BOOL CZylAppStudioView::DeleteAppMenuButton(int id) {
  zylfc::RecordHostCall("DeleteAppMenuButton", "id " + std::to_string(id));
  HBITMAP deleted = nullptr;
  {
    zylfc::StudioState& studio = zylfc::Studio();
    std::lock_guard lock(studio.mutex);
    auto found = std::ranges::find(studio.kept.menuBarButtons, id, &zylfc::StudioMenuButton::id);
    if (found == studio.kept.menuBarButtons.end()) return FALSE;
    deleted = found->bitmap;
    studio.kept.menuBarButtons.erase(found);
  }
  zylfc::DeleteBitmap(deleted);
  return TRUE;
}

BOOL CZylAppStudioView::ModifyZylRegistFileTypeStyle(LPCSTR fileType, DWORD remove, DWORD add) {
  return zylfc::ModifyStyle(&zylfc::StudioRegistrationList::fileTypeStyles, "ModifyZylRegistFileTypeStyle", "file type",
                            zylfc::NamedTarget(fileType), remove, add);
}

// These styles live in a list of their own, so changing them leaves the style set by
// ModifyZylRegistFileTypeStyle for the same file type alone.
BOOL CZylAppStudioView::ModifyZylRegistFileTypeDocumentViewStyle(LPCSTR fileType, LPCSTR subType, DWORD remove,
                                                                 DWORD add) {
  return zylfc::ModifyStyle(&zylfc::StudioRegistrationList::documentViewStyles, "ModifyZylRegistFileTypeDocumentViewStyle",
                            "file type", zylfc::NamedTarget(fileType, subType), remove, add);
}

// The number n1 is only recorded, as extra text after the icon; it is not stored with the entry.
BOOL CZylAppStudioView::ModifyZylRegistFileTypeIcon(LPCSTR fileType, LPCSTR subType, HICON icon, int n1) {
  return zylfc::ModifyIcon(&zylfc::StudioRegistrationList::fileTypeIcons, "ModifyZylRegistFileTypeIcon", "file type",
                           zylfc::NamedTarget(fileType, subType), icon, ", number " + std::to_string(n1));
}

BOOL CZylAppStudioView::ModifyZylViewStyle(LPCSTR viewName, DWORD remove, DWORD add) {
  return zylfc::ModifyStyle(&zylfc::StudioRegistrationList::viewStyles, "ModifyZylViewStyle", "view", zylfc::NamedTarget(viewName),
                            remove, add);
}

// An entry made by id is not joined with one made by name, even if both mean the same view. Id
// zero is refused, because ModifyStyle then sees neither a name nor an id.
BOOL CZylAppStudioView::ModifyZylViewStyle(int viewId, DWORD remove, DWORD add) {
  return zylfc::ModifyStyle(&zylfc::StudioRegistrationList::viewStyles, "ModifyZylViewStyle", "view", zylfc::ViewById(viewId),
                            remove, add);
}

BOOL CZylAppStudioView::ModifyZylViewIcon(LPCSTR viewName, HICON icon) {
  return zylfc::ModifyIcon(&zylfc::StudioRegistrationList::viewIcons, "ModifyZylViewIcon", "view", zylfc::NamedTarget(viewName),
                           icon);
}

BOOL CZylAppStudioView::ModifyZylViewIcon(int viewId, HICON icon) {
  return zylfc::ModifyIcon(&zylfc::StudioRegistrationList::viewIcons, "ModifyZylViewIcon", "view", zylfc::ViewById(viewId), icon);
}

BOOL CZylAppStudioView::ModifyAppStudioStyle(DWORD remove, DWORD add) {
  zylfc::RecordHostCall("ModifyAppStudioStyle", "remove " + zylfc::Hex(remove) + ", add " + zylfc::Hex(add));
  zylfc::StudioState& studio = zylfc::Studio();
  std::lock_guard lock(studio.mutex);
  studio.kept.appStudioStyle = (studio.kept.appStudioStyle & ~remove) | add;
  // Counts every call, including one that leaves the style bits as they were.
  ++studio.kept.appStudioLayouts;
  return TRUE;
}

// Appends the languages to the end of the menu as radio items and checks the current one. Without
// a menu handle it adds nothing and returns 0.
int CZylAppStudioView::CreateLanguageMenu(CMenu* menu) {
  const HMENU handle = menu ? menu->GetSafeHmenu() : nullptr;
  if (!handle) return 0;
  const std::vector<zylfc::HostLanguageChoice> languages = zylfc::HostLanguages();
  const int current = zylfc::HostLanguage();
  for (std::size_t index = 0; index < languages.size(); ++index) {
    MENUITEMINFO item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    item.fType = MFT_STRING | MFT_RADIOCHECK;
    item.fState = languages[index].codePage == current ? MFS_CHECKED : 0;
    // The command id is the first language command plus the index, so the third language gets
    // kZylLanguageCommandFirst + 2.
    item.wID = kZylLanguageCommandFirst + static_cast<UINT>(index);
    // The cast is only for the structure's non-const field: inserting reads the text. languages
    // outlives the loop, so the pointer holds during the call.
    item.dwTypeData = const_cast<LPSTR>(languages[index].caption.c_str());
    ::InsertMenuItem(handle, ::GetMenuItemCount(handle), TRUE, &item);
  }
  return static_cast<int>(languages.size());
}
