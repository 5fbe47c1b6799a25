// The detail list: the progress reports of the runs, newest first, at most kCapacity of them.  It fills only
// while the view shows it (the view's details button down); the report comes as code kProgressDetail.
//
// Owner thread: the user-interface thread (reports from the worker arrive by SendMessage).
#pragma once

#include "lists/TransProgress.h"
#include "zylfc/ZylSelectList.h"

class CZylSifterra_View;

class CZylList_TransDetail : public CZylSelectList {
  DECLARE_DYNCREATE(CZylList_TransDetail)

 public:
  static constexpr int kCapacity = 2000;
  static constexpr UINT kClearCommand = 11012;

  CZylList_TransDetail();
  ~CZylList_TransDetail() override;

  void SetView(CZylSifterra_View* view) { m_pView = view; }
  int OnZylProcessor(int code, LPARAM value) override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnRButtonDown(UINT nFlags, CPoint point);

  DECLARE_MESSAGE_MAP()

 private:
  void AddNewest(const TransProgress& report);

  CZylSifterra_View* m_pView = nullptr;
};
