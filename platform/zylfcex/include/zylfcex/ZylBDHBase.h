// The base-data service's table files: a CZylFoxBase read from a file.
//
// Threads: one object per thread.
#pragma once

#include "zylfcex/ZylFoxBase.h"

class CZylBDHBase : public CZylFoxBase {
 public:
  // Reads the table file at the Windows path; mode 0 reads (no other mode is offered).  Non-zero when the
  // table opened; 0 when the file can't be read or is no table (GetErrorText tells which).
  int OpenBDH(LPCSTR path, int mode);
};
