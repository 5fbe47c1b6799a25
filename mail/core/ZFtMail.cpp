#include "core/ZFtMail.h"

IMPLEMENT_DYNCREATE(CZFtMail, CZylRegistZylFileType)
