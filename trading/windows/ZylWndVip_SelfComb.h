// The user's own combinations ("自定义组合通"): the combination list and the member list of the trading
// library, and the combinations file of the session's first non-credit account's customer (SelfCombFile.h),
// which this window owns.  It loads the file at every set-up, hands the records to the combination list,
// points the member list at the members of the combination under the cursor, and writes the whole file after
// every change the lists report and when it goes.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <string>
#include <vector>

#include "ordwin/SelfCombLists.h"
#include "windows/KestroHostedWnd.h"
#include "windows/SelfCombFile.h"

class CZylWndVip_SelfComb : public CKestro_HostedWnd {
  DECLARE_DYNCREATE(CZylWndVip_SelfComb)

 public:
  static constexpr UINT kCombListId = 1001;
  static constexpr UINT kElemListId = 1002;

  CZylWndVip_SelfComb();
  ~CZylWndVip_SelfComb() override;

  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CZylList_SelfComb& CombList() { return m_combs; }
  CZylList_SelfCombElem& ElemList() { return m_elems; }
  // The record whose members the member list shows, -1 for none.
  int ShownComb() const { return m_bShown ? m_nShown : -1; }
  // The file of the owner, empty without an owner or when the customer number may not name a file.
  const std::string& FilePath() const { return m_strFile; }

 protected:
  kestro::BackPath GetBackPath(int function, bool esc) const override;

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnWindowPosChanged(WINDOWPOS* pos);
  LRESULT OnProcessorMessage(WPARAM wParam, LPARAM lParam);
  void OnDraw(CDC* pDC) override;
  DECLARE_MESSAGE_MAP()

 private:
  void Load();
  // Writes the image; fromList: the image becomes the combination list's records first.
  void Save(bool fromList);
  // The member list shows the cursor combination's members, or without a cursor the last combination's.
  void ShowElements();
  // Points the member list at the members of record index (none for -1).
  void PointElements(int index);
  // Adds change to the member count of the cursor combination.
  void ChangeMemberCount(int change);
  void ApplySettings();

  CZylList_SelfComb m_combs;
  CZylList_SelfCombElem m_elems;
  bool m_bShown = false;
  int m_nShown = -1;
  bool m_bHasImage = false;
  std::vector<tagSelfCombRecord> m_image;
  bool m_bHasOwner = false;
  std::string m_strFile;
};
