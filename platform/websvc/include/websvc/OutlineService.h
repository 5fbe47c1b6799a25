// The offline-information service of the web-service stand-in: the operations that keep and select marquees and
// offline records, answered from a store held in memory once the owner has loaded its fixture (Load); without
// one they are left to the fixture files.
//
// A kept record is the document its sender posted, <Business> with the children
//   SubOperation (the record's type, e.g. a marquee), UserID (the sender), ReciverID (one receiver; empty for a
//   record to the sender's groups, which the stand-in takes as addressed to everyone), Title, and
//   Info/ShortContent and Info/Time ("YYYY-MM-DD HH:MM:SS", 'T' taken for the blank).
// The fixture is <Outlines> holding such <Business> documents; an Info/Time there may begin with "{today}", the
// local date of the platform clock when the fixture is loaded.  A new record is unread; its InfoID is the
// highest kept + 1.
//
// Operations:
//   InsertOutLineByXml(strXml)   keeps the document: InsertOutLineByXmlResult "true", InfoID the new id, Error
//                                nil; a text that is no such document: "false", InfoID 0 and Error why.  A
//                                document the same, byte for byte, as one kept (its sender, its Info/Time and
//                                text included) is a re-send whose first answer may have been lost: it is
//                                answered "true" with the kept record's id and not kept again.
//   GetOutLineInfo(InfoID, UserID, InfoType, ReciverID, Level, Title, OrderAsc, Status, InputStartTime,
//                  InputEndTime, CheckUserID, CheckStatus, IsAll)
//                                GetOutLineInfoResult <NewDataSet> of <OutLineInfo> rows, Error nil.  The records
//                                selected are those whose type is InfoType, addressed to ReciverID, sent by
//                                UserID, of Status and with a time not before InputStartTime (a date or a
//                                time), each only when given (not empty).  IsAll false: one row per sender,
//                                <UserID> only, in the order of the sender's first record; IsAll true: one row
//                                per record in the order kept, with InfoID, UserID, Type, ReciverID, Title,
//                                Content and InputTime ("YYYY-MM-DDTHH:MM:SS").  The other inputs are not used.
// A missing input or an IsAll that is no boolean is answered with a fault naming it.
//
// Threads: every member may be called from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "websvc/MailService.h"
#include "websvc/SoapCall.h"

namespace zylwebsvc {

struct OutlineRecord {
  std::int32_t infoId = 0;
  std::string type;        // SubOperation
  std::string senderId;    // UserID
  std::string receiverId;  // ReciverID; empty: to everyone
  std::string title;
  std::string content;     // Info/ShortContent
  std::string inputTime;   // "YYYY-MM-DD HH:MM:SS", or empty when the document had none
  std::string status;
  std::string document;    // the document as posted
};

class OutlineService {
 public:
  // The status of a record nobody has read.
  static constexpr std::string_view kUnread = "\xE6\x9C\xAA\xE8\xAF\xBB";  // 未读

  static bool IsOutlineOperation(std::string_view operation);

  // Loads the fixture, replacing the records kept so far; false with the reason (UTF-8) when it does not load,
  // and then nothing changes.
  bool Load(const std::filesystem::path& file, std::string& reason);
  // The answer of an offline-information operation; nullopt for another operation or while nothing is loaded.
  std::optional<MailAnswer> Answer(const SoapCall& call);
  // The records kept, in order.
  std::vector<OutlineRecord> Records() const;

 private:
  MailAnswer Insert(const SoapCall& call);
  MailAnswer Select(const SoapCall& call) const;

  mutable std::mutex m_mutex;
  std::optional<std::vector<OutlineRecord>> m_records;  // nullopt until loaded
};

// The record a posted document holds, or nullopt with the reason.
std::optional<OutlineRecord> ReadOutlineRecord(std::string_view utf8, std::string& reason);

}  // namespace zylwebsvc
