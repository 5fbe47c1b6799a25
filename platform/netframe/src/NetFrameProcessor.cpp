#include "netframe/NetFrameProcessor.h"

IMPLEMENT_DYNAMIC(CZylNetFrameProcessor, CObject)

int CZylNetFrameProcessor::OnSendData(std::string&, char*&, unsigned int&, int&, int&, int&) { return 0; }

int CZylNetFrameProcessor::OnDestroy(int) { return 1; }
