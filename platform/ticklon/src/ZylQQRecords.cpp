/*
 * Loads and saves two lists, quick replies and recent contacts, as record files. For each list a
 * QikKind describes the file, and a pair of functions reads and writes the fields of one record;
 * the public methods only pass these on to ReadRecordFile and WriteRecordFile. Both functions of a
 * pair must handle the fields in the same order, as nothing in them names a field.
 */
#include "ticklon/ZylQQRecords.h"

#include "QikCodec.h"

namespace {

using ticklon::QikKind;
using ticklon::QikReader;
using ticklon::QikWriter;

// A quick reply: its number, its text.
constexpr QikKind kReplyFile{"QRPL", CZylQQReplyRecord::kMaxRecords, 1, 1, CZylQQReplyRecord::kMaxTextBytes};
// A recent contact: face, user id, name, time.
constexpr QikKind kUserListFile{"QUSL", CZylQQRecUserList::kMaxRecords, 1, 3, CZylQQRecUserList::kMaxTextBytes};

bool ReadReply(QikReader& reader, QQ_REPLY_RECORD& reply) {
  return reader.Number(reply.nID) && reader.Text(reply.strText);
}

bool WriteReply(QikWriter& writer, const QQ_REPLY_RECORD& reply) {
  // The number gives no result to check; only the text decides whether the record was written.
  writer.Number(reply.nID);
  return writer.Text(reply.strText);
}

bool ReadUser(QikReader& reader, QQ_REC_USER& user) {
  // Reading stops at the first field that fails, so the fields after it keep their old values.
  return reader.Number(user.nFace) && reader.Text(user.strUserID) && reader.Text(user.strName) &&
         reader.Text(user.strTime);
}

bool WriteUser(QikWriter& writer, const QQ_REC_USER& user) {
  writer.Number(user.nFace);
  return writer.Text(user.strUserID) && writer.Text(user.strName) && writer.Text(user.strTime);
}

}  // namespace

QikFileResult CZylQQReplyRecord::OpenHistoryRecord(LPCSTR path, std::vector<QQ_REPLY_RECORD>& records) {
  return ticklon::ReadRecordFile(path, kReplyFile, records, ReadReply);
}

QikFileResult CZylQQReplyRecord::SaveHistoryRecord(LPCSTR path, std::span<const QQ_REPLY_RECORD> records) {
  return ticklon::WriteRecordFile(path, kReplyFile, records, WriteReply);
}

QikFileResult CZylQQRecUserList::OpenUserListRecord(LPCSTR path, std::vector<QQ_REC_USER>& users) {
  return ticklon::ReadRecordFile(path, kUserListFile, users, ReadUser);
}

QikFileResult CZylQQRecUserList::SaveRecUserList(LPCSTR path, std::span<const QQ_REC_USER> users) {
  return ticklon::WriteRecordFile(path, kUserListFile, users, WriteUser);
}
