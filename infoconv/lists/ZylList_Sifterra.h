// The item list: the conversion items with a check box each, their schedule and the progress of their last
// run.  Its records are its own copy of the resource object's items, the copy the scheduler works on
// (views/ZylSifterra_View.h); a check box sets the resource object's item at once.  Progress reports come as
// codes kProgressRunning, kProgressEndNow and kProgressEndAtRecord (lists/TransProgress.h); while the view
// shows the details each report goes on to the detail list.
//
// Owner thread: the user-interface thread (reports from the worker arrive by SendMessage).
#pragma once

#include "data/SifterraSettings.h"
#include "lists/TransProgress.h"
#include "zylfc/ZylSelectList.h"

class CZylSifterra_View;

namespace sifterra {

// The category of the broker information items, which the user may delete.
inline constexpr int kBrokerCategory = 3;

// Per cent done of a report: (current + 1) * 100 / total, a total of 0 or less counting as 1.
float ProgressPercent(int current, int total);

}  // namespace sifterra

class CZylList_Sifterra : public CZylSelectList {
  DECLARE_DYNCREATE(CZylList_Sifterra)

 public:
  static constexpr UINT kConvertCommand = 19712;
  static constexpr UINT kDeleteCommand = 11009;
  static constexpr UINT kSettingsCommand = 32777;

  CZylList_Sifterra();
  ~CZylList_Sifterra() override;

  void SetView(CZylSifterra_View* view) { m_pView = view; }
  sifterra::SifterraItem* Item(int index) { return reinterpret_cast<sifterra::SifterraItem*>(GetItemData(index)); }

  int OnLButtonDblClkOnListRecord(int line) override;
  int OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor, COLORREF* background1,
                        COLORREF* background2, int* icon, COLORREF* iconColor) override;
  void OnCheckSelectItem(int line, int checked) override;
  int OnZylProcessor(int code, LPARAM value) override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnRButtonDown(UINT nFlags, CPoint point);

  DECLARE_MESSAGE_MAP()

 private:
  void TakeReport(int code, TransProgress& report);
  void ShowItemMenu(CPoint point);

  CZylSifterra_View* m_pView = nullptr;
};
