// The special-times dialog "指定转换设置" (template 11001): one item's fixed time and weekday, its two extra
// runs and its information resume point.  The caller copies the item into m_Item and reads it back after OK;
// OK re-arms both extra runs.  Run modally under the module's resources; user-interface thread only.
#pragma once

#include "data/SifterraSettings.h"
#include "win/clock.h"
#include "zylfc/ZylDialog.h"

class CZylDialog_SpecSet : public CZylDialog {
  DECLARE_DYNAMIC(CZylDialog_SpecSet)

 public:
  enum Control : int {
    kFixedTime = 11013, kFixedWeekday = 11014, kFixedOn = 11015, kExtra1Time = 11016, kExtra1Weekday = 11017,
    kExtra1On = 11018, kLastInfoTime = 11020, kLastInfoDate = 11021, kExtra2On = 11022, kExtra2Weekday = 11023,
    kExtra2Time = 11024,
  };

  explicit CZylDialog_SpecSet(CWnd* pParent = nullptr);
  ~CZylDialog_SpecSet() override;

  static void RegisterTemplate(HINSTANCE module);
  // What the dialog edits of an item: the fixed and extra times (bytes 176 to 211) and the last-info stamp
  // (bytes 308 to 319).
  static void CopyExtraTimes(const sifterra::SifterraItem& from, sifterra::SifterraItem& to);

  BOOL OnInitDialog() override;

  sifterra::SifterraItem m_Item{};

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

 private:
  int m_bFixedOn = 0, m_nFixedWeekday = 0;
  int m_bExtra1On = 0, m_nExtra1Weekday = 0;
  int m_bExtra2On = 0, m_nExtra2Weekday = 0;
  SYSTEMTIME m_FixedTime{}, m_Extra1Time{}, m_Extra2Time{}, m_LastInfoDate{}, m_LastInfoTime{};
};
