// The settings dialog "设置下载转换信息" (template 11000): every item's enable flag, schedule and last run, and
// the global settings.  It works on its own copy of the items (SetItems; Items after OK); OK writes the global
// settings into the resource object, and the caller takes the items and saves.
//
// The mode list shows minutes to weeks; an item in months, which it cannot show, keeps its mode unless the
// user picks another.  Run modally under the module's resources; user-interface thread only.
#pragma once

#include <vector>

#include "data/SifterraSettings.h"
#include "win/clock.h"
#include "win/cstring.h"
#include "win/listview.h"
#include "zylfc/ZylDialog.h"

class CZylDialog_SetTrans : public CZylDialog {
  DECLARE_DYNAMIC(CZylDialog_SetTrans)

 public:
  enum Control : int {
    kLastDate = 11000, kLastTime = 11001, kMode = 11002, kInterval = 11003, kUpdatePoint = 11004,
    kItemName = 11005, kEnabled = 11006, kFundMode = 11007, kInfoMode = 11008, kSpecial = 11010,
    kSpecialSet = 11011, kRecordInterval = 11020, kLanBroadcast = 11021, kRecvNotice = 11022,
    kAutoDownload = 11023, kItemList = 11024,
  };
  static constexpr int kFirstLastDate = 19900101;

  explicit CZylDialog_SetTrans(CWnd* pParent = nullptr);
  ~CZylDialog_SetTrans() override;

  static void RegisterTemplate(HINSTANCE module);

  // Takes a copy of count items; nothing for null or 0.
  void SetItems(const sifterra::SifterraItem* items, int count);
  const std::vector<sifterra::SifterraItem>& Items() const { return m_Items; }
  int CurrentIndex() const { return m_nCurrent; }

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnSpecialCheck();
  void OnSpecialSet();
  void OnModeChange();
  void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);

  DECLARE_MESSAGE_MAP()

 private:
  // Stores the controls into item previous (when 0 or more), then loads the current item.
  void ExchangeItem(int previous);
  void StoreItem(sifterra::SifterraItem& item);
  void LoadItem(sifterra::SifterraItem& item);
  sifterra::SifterraItem* Current();

  std::vector<sifterra::SifterraItem> m_Items;
  int m_nCurrent = -1;
  CListCtrl m_List;

  int m_bEnabled = 0;
  int m_nMode = 0;
  SYSTEMTIME m_LastDate{};
  SYSTEMTIME m_LastTime{};
  int m_nInterval = 1;
  int m_nUpdatePoint = 0;
  int m_nFundMode = 0;
  int m_nInfoMode = 0;
  int m_bSpecial = 0;
  int m_nRecordInterval = 50;
  int m_bLanBroadcast = 0;
  int m_bRecvNotice = 0;
  int m_bAutoDownload = 0;
};
