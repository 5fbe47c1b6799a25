// One group row of the messaging session's group table.
//
// The marquee and mail modules read the table in place through the resource-data channel, so the field order
// and names are an interface between modules of one process.  Walk a table by sizeof(GROUP_INFO); its size
// is not the 44 bytes of the 32-bit layout.
#pragma once

#include "win/cstring.h"
#include "win/types.h"

// nRights bits.
constexpr int kGroupRightMarquee = 0x1;      // the marquee module lists the group
constexpr int kGroupRightHidden = 0x1000;    // the group is not shown in the tree

// Fixed groups of every contact tree.
inline constexpr char kFriendsGroup[] = "我的好友";
inline constexpr char kStrangersGroup[] = "陌生人";

struct GROUP_INFO {
  BYTE bRoot = 0;       // 1 for row 0, the own server or workroom
  BYTE bSortGroup = 0;  // "IsSortGroup"
  BYTE bUserSort = 0;   // "IsUserSort"
  BYTE bReserved = 0;
  int nChildNum = 0;    // child groups; for the root the number of groups
  int nLayer = 0;
  int nRights = 0;
  int nExRights = 0;
  HANDLE hItem = nullptr;  // the group's item in the main panel's tree; null when not shown
  CString strGroupID;
  CString strName;
  CString strSupGroupID;
  CString strDesc;
  CString strLoadTime;  // "%Y-%m-%d %H:%M:%S" of the query that filled the row
};
