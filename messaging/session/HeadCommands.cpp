// Head commands pushed by the server and sent by peers: the filter and the dispatch.
#include "session/KivNetSession.h"

void CKivNetSession::OnHeadCmd(int, LPCSTR, BYTE*, UINT) {}
