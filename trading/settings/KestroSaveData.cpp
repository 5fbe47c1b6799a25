/*
 * Ties the settings held in CKestro_Resource to the user's settings file through the data channel
 * control. Register hands the channel the address and byte size of each setting, so Read and Save
 * move most values straight between file and members. The connection records are the exception:
 * they pass through m_pSaved, where ConvertPassword changes the password's form in either
 * direction. Register has to run before Read or Save, and both set the file again first, as its
 * path depends on the user's document folder.
 */
#include "settings/KestroSaveData.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string.h>
#include <vector>

#include "core/KestroResource.h"
#include "core/KestroTradeCtrl.h"
#include "settings/KestroTradeIni.h"
#include "win/log.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace kestro {
namespace {

// Kinds of the saved-data channel.
constexpr int kKindBlock = 2;
constexpr int kKindColours = 4;
constexpr int kKindIntegers = 8;

constexpr int kIdConnects = 50;
// The text is Chinese for "settings file".
constexpr char kFileKind[] = "设置文件";

// One registration: where the value lives and how many bytes it takes there.
struct Item {
  int id;
  void* address;
  int size;
  int kind;
};

// Taking the member by reference keeps an array's type, so sizeof covers the whole array and not a
// pointer.
template <class T>
Item Entry(int id, T& member, int kind) {
  return {id, &member, static_cast<int>(sizeof(T)), kind};
}

// The password of a record in the form the other side wants: through code -16, or emptied when the record
// keeps none or the control can't convert it.  The password is never copied outside the record but into a
// buffer on the stack that is wiped before it goes.
void ConvertPassword(tagTradeConnect& record, const CKestro_TradeCtrl& control, bool toStored) {
  // The zeroed buffer and the length cap of one less than its size keep a terminator, even when
  // the field is filled to its last byte.
  std::array<char, sizeof record.szPassword> buffer{};
  const std::size_t length = strnlen(record.szPassword, buffer.size() - 1);
  std::memcpy(buffer.data(), record.szPassword, length);
  // Emptying the field before the conversion means that a cleared save flag, an empty password or
  // a failed conversion all leave it empty.
  explicit_bzero(record.szPassword, sizeof record.szPassword);
  if (record.bSavePassword && length > 0) {
    const int size = static_cast<int>(buffer.size());
    if (toStored ? control.ToStoredPassword(buffer.data(), size) : control.ToClearPassword(buffer.data(), size)) {
      std::memcpy(record.szPassword, buffer.data(), strnlen(buffer.data(), buffer.size() - 1));
    } else {
      win::Log(win::LogLevel::Warning, toStored ? "Kestro.Set: the trading control could not seal the password into "
                                                  "the record's field (its log tells why); no password is kept there"
                                                : "Kestro.Set: a saved password can't be read back; it is dropped");
    }
  }
  explicit_bzero(buffer.data(), buffer.size());
}

}  // namespace

KestroSaveData::KestroSaveData(CKestro_Resource& resource)
    : m_resource(resource), m_pSaved(std::make_unique<SavedConnects>()) {}

KestroSaveData::~KestroSaveData() = default;

void KestroSaveData::Register(CZylDataChannelCtrl& owner, BYTE* toolbarFlags) {
  CKestro_Resource& r = m_resource;
  std::vector<Item> items = {
      Entry(1, r.m_fontTree, kKindBlock),         Entry(2, r.m_nTreeRowHeight, kKindIntegers),
      Entry(3, r.m_clrTreeText, kKindColours),    Entry(4, r.m_nAutoLockSeconds, kKindIntegers),
      Entry(5, r.m_bShowFunTree, kKindIntegers),  Entry(6, r.m_fontPrompt, kKindBlock),
      Entry(7, r.m_fontStatus, kKindBlock),       Entry(8, r.m_fontSystem, kKindBlock),
      Entry(9, r.m_fontMenu, kKindBlock),         Entry(10, r.m_fontTitle, kKindBlock),
      Entry(11, r.m_clrStatusRequest, kKindColours), Entry(12, r.m_clrStatusAnswer, kKindColours),
      Entry(13, r.m_clrStatusError, kKindColours),   Entry(14, r.m_clrStatusNote, kKindColours),
      Entry(15, r.m_nMenuMode, kKindIntegers),
  };
  COLORREF* listColours[] = {&r.m_clrHoldOther,   &r.m_clrHoldHolding,  &r.m_clrHoldProfit,    &r.m_clrHoldLoss,
                             &r.m_clrListSpare[0], &r.m_clrListSpare[1], &r.m_clrListSpare[2], &r.m_clrListSpare[3],
                             &r.m_clrQueryBuy,    &r.m_clrQuerySell,    &r.m_clrQueryCancel,   &r.m_clrQueryOther,
                             &r.m_clrBankIn,      &r.m_clrBankOut,      &r.m_clrBankOther,     &r.m_clrFundSubscribe,
                             &r.m_clrFundPurchase, &r.m_clrFundRedeem,  &r.m_clrFundOther};
  // The 19 list colours take ids 17 to 35 by position and the 7 prompt colours 37 to 43; 16 and 36
  // stay unused. Inserting or reordering an entry shifts the ids after it, and existing files
  // would then load into the wrong colours.
  int id = 17;
  for (COLORREF* colour : listColours) items.push_back(Entry(id++, *colour, kKindColours));
  COLORREF* promptColours[] = {&r.m_clrPromptBuy,   &r.m_clrPromptSell, &r.m_clrPromptOther, &r.m_clrTitleSystem,
                               &r.m_clrTitleBuy,    &r.m_clrTitleSell,  &r.m_clrTitleOther};
  id = 37;
  for (COLORREF* colour : promptColours) items.push_back(Entry(id++, *colour, kKindColours));
  // Id 61 is written out because toolbarFlags is a pointer: Entry would register the pointer
  // variable itself instead of the 20 flags.
  const Item rest[] = {
      Entry(44, r.m_ListFonts, kKindBlock),
      Entry(45, r.m_ListColors, kKindColours),
      Entry(46, r.m_ListSet, kKindIntegers),
      Entry(47, r.m_ScrollColors, kKindColours),
      Entry(48, m_nReserved48, kKindIntegers),
      Entry(49, r.m_nLadderLayout, kKindIntegers),
      Entry(kIdConnects, *m_pSaved, kKindBlock),
      Entry(60, r.m_nBatchMax, kKindIntegers),
      {61, toolbarFlags, kToolbarFlagCount, kKindIntegers},
      Entry(62, m_nReserved62, kKindIntegers),
      Entry(63, m_nReserved63, kKindIntegers),
      Entry(64, r.m_bShowAnswerBox, kKindIntegers),
      Entry(65, r.m_bPreOrderRing, kKindIntegers),
      Entry(66, r.m_nPreOrderLeadSeconds, kKindIntegers),
      Entry(67, r.m_nEntryOrder, kKindIntegers),
      Entry(68, r.m_bLockOnRemoteLogin, kKindIntegers),
  };
  items.insert(items.end(), std::begin(rest), std::end(rest));
  for (const Item& item : items) owner.RegisterSaveData(item.id, item.address, item.size, 1, item.kind);
}

CString KestroSaveData::FilePath() {
  const CString folder = CZylDataChannelCtrl::GetUserDocumentPath();
  if (folder.IsEmpty()) return {};
  return folder + "\\" + kSaveDataFileName;
}

bool KestroSaveData::SetFile(CZylDataChannelCtrl& owner) const {
  const CString path = FilePath();
  if (path.IsEmpty()) return false;
  owner.SetSaveDataFileName(path, kFileKind);
  return true;
}

bool KestroSaveData::Read(CZylDataChannelCtrl& owner, const CKestro_TradeCtrl& control) {
  // Zeroed first, so a file without the entry of id 50 yields no connections instead of those of
  // an earlier read or save.
  m_pSaved->nCount = 0;
  if (!SetFile(owner) || !owner.ReadRegistSaveData()) return false;
  if (m_pSaved->nCount < 0 || m_pSaved->nCount > kMaxSavedConnects) {
    win::Log(win::LogLevel::Warning, "Kestro.Set: the saved connections' count is out of range; none taken");
    m_pSaved->nCount = 0;
  }
  // Converting copies leaves the stored form in m_pSaved. With a rejected count the list is empty,
  // yet Read still returns true because the other settings were loaded.
  std::vector<tagTradeConnect> records(m_pSaved->records, m_pSaved->records + m_pSaved->nCount);
  for (tagTradeConnect& record : records) ConvertPassword(record, control, false);
  m_resource.SetConnects(records.data(), static_cast<int>(records.size()));
  return true;
}

bool KestroSaveData::Save(CZylDataChannelCtrl& owner, const CKestro_TradeCtrl& control) {
  // Without a folder, or when KeepPrivate fails, nothing is converted or written.
  if (!SetFile(owner) || !KeepPrivate(FilePath())) return false;
  *m_pSaved = SavedConnects{};
  // Despite its name, m_bHasConnect serves as the record count: 130 would save the first 100, a
  // negative value none. The block was cleared in place, so its registered address stays valid and
  // slots past the count hold no old records.
  m_pSaved->nCount = std::clamp(m_resource.m_bHasConnect, 0, kMaxSavedConnects);
  for (int i = 0; i < m_pSaved->nCount; ++i) {
    m_pSaved->records[i] = m_resource.m_pConnect[i];
    ConvertPassword(m_pSaved->records[i], control, true);
  }
  return owner.SaveRegistSaveData() != FALSE;
}

}  // namespace kestro
