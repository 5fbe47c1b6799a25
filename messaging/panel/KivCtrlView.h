// The messaging main panel, the host's dock view 3001.
#pragma once

#include "win/cstring.h"
#include "win/wnd.h"

class CKivCtrlView : public CWnd {
  DECLARE_DYNCREATE(CKivCtrlView)

 public:
  // Makes the grey (mode 1) or marked (mode 2) variant of the picture file and puts it at index of both face
  // lists (replace) or appends it; other modes take the picture unchanged.  Non-zero when it was stored.
  int MakeFaceVariant(const CString& path, int mode, int index, int replace);
  // After a user chose a new custom picture: the user's picture file "<users' data>\<route>\<user
  // id>\face1.bmp" and its two variants replace images index, index + 1 and index + 2 of both face lists.
  // Nothing changes when the file can't be read or the route or user id is no plain name.
  void ReloadFaceImages(int index, const CString& userId);
};
