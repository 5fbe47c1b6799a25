#include "offline/OfflineRecordFile.h"

#include <cstddef>
#include <cstring>
#include <ctime>
#include <new>
#include <optional>
#include <utility>

#include "core/LocalFiles.h"
#include "core/Texts.h"
#include "ticklon/RelayPacket.h"
#include "core/ZylQorQQResource.h"
#include "panel/KivCtrlView.h"
#include "session/DisplayLock.h"
#include "ticklon/TransmitPacket.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/textfield.h"
#include "zylfc/QorNode.h"
#include "zylfc/SaveData.h"

using murmelo::kSettingsFileKind;
using murmelo::LocalTimeText;

namespace {

using zylfc::SaveDataMemberKind;

// The saved-data layout: the record structure with its members, the two ids (their first 12 bytes) and the
// queue.  The message id is not saved.
constexpr int kRecordStruct = 10;
constexpr int kMineMember = 1;
constexpr int kTextMember = 2;
constexpr int kTimeMember = 3;
constexpr int kReceiverItem = 2;
constexpr int kSenderItem = 3;
constexpr int kSavedIdBytes = 12;
constexpr int kQueueItem = 10;
constexpr int kSavedDataKind = 0;

constexpr char kOfflineRecordOperation[] = "离线记录";
// The packet's payload is the XML and its NUL.
constexpr int kXmlNulBytes = 1;

// Seconds since 1970 as local "%Y-%m-%d %H:%M:%S"; empty when the time has no local date.

// Whether the node tree can carry the text as a value (XML has no room for most control characters).
bool XmlCanCarry(const CString& text) {
  CQorNode probe("Info");
  return probe.AddNode("ShortContent", text) != nullptr;
}

// The offline record of the queue: who sends it to whom, then one "Info" per message.  The node tree
// escapes every value once, so the messages go as they are.  A message XML can't carry is left out.
CString OfflineRecordXml(const MSG_RECORD* records, int count, const CString& ownUserId, const CString& nickname,
                         const CString& receiverId) {
  CQorNode business("Business");
  business.AddNode("SubOperation", kOfflineRecordOperation);
  business.AddNode("UserID", ownUserId);
  business.AddNode("UserName", nickname);
  business.AddNode("CheckUserID", "");
  business.AddNode("ReciverID", receiverId);
  for (int i = 0; i < count; ++i) {
    const MSG_RECORD& record = records[i];
    if (!XmlCanCarry(record.strText)) continue;
    CQorNode* info = business.AddNode("Info");
    if (!info) continue;
    info->AddNode("ShortContent", record.strText);
    info->AddNode("Time", LocalTimeText(record.nTime));
  }
  return business.ConvertToXML();
}

// The own nickname, when the session's offline-record option is on; nothing otherwise.
std::optional<CString> NicknameForUpload() {
  CQQDisplayLock lock;
  const CKivNetSession* session = lock.Session();
  if (!session || !(session->m_nOptionBits & CKivNetSession::kOptionOfflineRecords)) return std::nullopt;
  return session->m_myInfo.strNickname;
}

}  // namespace

COfflineRecordFile::COfflineRecordFile() {
  RegisterSaveDataStruct(kRecordStruct, sizeof(MSG_RECORD));
  RegisterSaveDataStructMember(kRecordStruct, kMineMember, offsetof(MSG_RECORD, nMine), SaveDataMemberKind::Int);
  RegisterSaveDataStructMember(kRecordStruct, kTimeMember, offsetof(MSG_RECORD, nTime), SaveDataMemberKind::Int);
  RegisterSaveDataStructMember(kRecordStruct, kTextMember, offsetof(MSG_RECORD, strText), SaveDataMemberKind::Text);
  RegisterSaveData(kReceiverItem, m_szReceiverID, kSavedIdBytes, 1, kSavedDataKind);
  RegisterSaveData(kSenderItem, m_szSenderID, kSavedIdBytes, 1, kSavedDataKind);
  RegisterSaveDataStructArray(kQueueItem, kRecordStruct, &m_pRecords, &m_nRecords, 1, kMaxRecords);
}

MSG_RECORD* COfflineRecordFile::Load(LPCSTR path, int& count) {
  count = 0;
  SetSaveDataFileName(path, kSettingsFileKind);
  if (!ReadRegistSaveData() || !m_pRecords) return nullptr;
  // The queue is the caller's from here on.
  count = std::exchange(m_nRecords, 0);
  return std::exchange(m_pRecords, nullptr);
}

int COfflineRecordFile::Upload(LPCSTR path, MSG_RECORD* records, int count, LPCSTR receiverId, LPCSTR ownUserId) {
  const CString receiver(receiverId);
  const CString ownUser(ownUserId);
  SetSaveDataFileName(path, ownUser);
  win::CopyToField(m_szReceiverID, receiver.GetString());
  win::CopyToField(m_szSenderID, ownUser.GetString());
  m_pRecords = records;
  m_nRecords = count;
  if (receiver == ownUser) return 0;
  const std::optional<CString> nickname = NicknameForUpload();
  if (!nickname) return 0;
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  CKivCtrlView* panel = resource ? resource->GetQQDisplay(1) : nullptr;
  if (!panel) return 0;

  const CString xml = OfflineRecordXml(records, records ? count : 0, ownUser, *nickname, receiver);
  const int total = kTransmitHeaderSize + xml.GetLength() + kXmlNulBytes;
  BYTE* packet = MakeTransmitPacket(kCmdInsertOutLineByXml, total, 1);
  std::memcpy(packet + kTransmitHeaderSize, xml.GetString(), static_cast<std::size_t>(xml.GetLength()) + kXmlNulBytes);
  const RelaySendResult sent = CZylQorQQBaseFunction::SendCopyDataMsg(
      packet, total, panel->GetSafeHwnd(), static_cast<int>(ServiceType::OfflineInformation),
      resource->m_strOfflineInfoSvr.GetString());
  return sent == RelaySendResult::Sent ? 1 : 0;
}

void* COfflineRecordFile::NewRegisterSaveDataStruct(int id, int count) {
  if (id != kQueueItem || count < 0) return nullptr;
  m_pRecords = new (std::nothrow) MSG_RECORD[static_cast<std::size_t>(count)];
  return m_pRecords;
}

int COfflineRecordFile::DeleteRegisterSaveDataStruct(int id) {
  if (id != kQueueItem) return 1;
  delete[] std::exchange(m_pRecords, nullptr);
  return 1;
}
