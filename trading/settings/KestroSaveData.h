// The user's trading settings file "<user document>\Kestro.Set": the settings the frame registers with its
// saved data (CZylDataChannelCtrl), by the ids below, and the saved connection records (id 50).
//
// The connection records go to the file with their password in the trading control's stored form (code -16),
// and only while a record's "save the password" flag is set; reading turns them back.  The file is kept
// readable by its owner only.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <cstdint>
#include <memory>

#include "tradectrl/TradeCtrl.h"
#include "win/cstring.h"

class CKestro_Resource;
class CKestro_TradeCtrl;
class CZylDataChannelCtrl;

namespace kestro {

inline constexpr char kSaveDataFileName[] = "Kestro.Set";
inline constexpr int kMaxSavedConnects = 100;
inline constexpr int kToolbarFlagCount = 20;

// The entry of id 50: the number of records and the records.
struct SavedConnects {
  std::int32_t nCount;
  tagTradeConnect records[kMaxSavedConnects];
};

class KestroSaveData {
 public:
  explicit KestroSaveData(CKestro_Resource& resource);
  ~KestroSaveData();
  KestroSaveData(const KestroSaveData&) = delete;
  KestroSaveData& operator=(const KestroSaveData&) = delete;

  // Registers every id with owner, in the order of the ids; toolbarFlags are the frame's 20 flags (id 61).
  // Both must outlive the registration.
  void Register(CZylDataChannelCtrl& owner, BYTE* toolbarFlags);
  // The file in the user's document folder; "" before a user's document is open.
  static CString FilePath();
  // Sets the file, reads it and takes the saved connection records.  False when there is no file to read.
  bool Read(CZylDataChannelCtrl& owner, const CKestro_TradeCtrl& control);
  // Puts the connection records into the file's form and writes the file.  False when it can't be written.
  bool Save(CZylDataChannelCtrl& owner, const CKestro_TradeCtrl& control);

 private:
  bool SetFile(CZylDataChannelCtrl& owner) const;

  CKestro_Resource& m_resource;
  std::int32_t m_nReserved48 = 1;
  std::int32_t m_nReserved62 = 0;
  std::int32_t m_nReserved63 = 0;
  std::unique_ptr<SavedConnects> m_pSaved;  // the entry of id 50, passwords in their stored form
};

}  // namespace kestro
