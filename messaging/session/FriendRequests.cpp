#include "session/KivNetSession.h"

int CKivNetSession::QueryUser(LPCSTR, int, int) { return 0; }
