#include "conversation/WndViewMsg.h"

CZylWndViewMsg::Transfer* CZylWndViewMsg::FindTransfer(LPCSTR file) {
  for (Transfer& transfer : m_transfers)
    if (file && transfer.strFile.CompareNoCase(file) == 0) return &transfer;
  return nullptr;
}

void CZylWndViewMsg::UpdateFileProgress(LPCSTR file, int percentage) {
  if (Transfer* transfer = FindTransfer(file)) transfer->nPercentage = percentage;
}

void CZylWndViewMsg::OnFileTransferAborted(LPCSTR file, int senderSide) {
  if (Transfer* transfer = FindTransfer(file)) transfer->nStoppedBy = senderSide ? 1 : 0;
}
