// The texts the publishing view exchanges with the offline-information service and the server: the marquee
// document it publishes, the group lists, and the "NewDataSet" answers of its offline queries.
//
// Pure functions of their arguments; any thread.
#pragma once

#include <optional>
#include <vector>

#include "win/cstring.h"

namespace tickerra {

// One marquee as published: the body of relay command 512.
struct MarqueeDocument {
  CString userId;
  CString userName;
  CString groupList;  // each checked group's id followed by ","
  int displayKind = 1;
  CString beginTime;  // "%Y-%m-%d %H:%M:%S"
  CString endTime;
  CString text;       // as typed
  CString time;       // now, "%Y-%m-%d %H:%M:%S"
};

// <Business> with SubOperation "走马灯", the publisher, ReciverGroupID, Title, ExpBegTime/ExpEndTime and
// Info/ShortContent (the text) and Info/Time; the other fields empty.  The node tree escapes what it writes, so
// a reader of the document gets every value back as it was given.
CString MakeMarqueeXml(const MarqueeDocument& document);

// Whether groupId is one of the comma-separated ids of groupList (whole ids only; an empty id never is).
bool GroupListContains(const CString& groupList, const CString& groupId);

// One "OutLineInfo" row of an offline answer.
struct OutlineRow {
  CString userId;
  CString content;
  CString inputTime;  // as the service wrote it: "YYYY-MM-DDThh:mm:ss", maybe with a fraction and a zone
  CString title;
};

// The rows of a 513 or 514 answer text, in order; nothing for a text of kMinAnswerChars characters or fewer,
// a text that is no XML, or one without a "NewDataSet" (as the root or a child of it).
constexpr int kMinAnswerChars = 20;
std::optional<std::vector<OutlineRow>> ReadOutlineAnswer(const CString& text);

// The service's "YYYY-MM-DDThh:mm:ss" (a blank for the 'T' and a fraction of a second allowed) as the ticker
// writes times, "YYYY-MM-DD hh:mm:ss.000"; empty for anything else.  A time that ends in its zone ("Z",
// "+hh:mm" or "-hh:mm", at most 14 hours) is the same instant in local time; one without is local already.
CString NormaliseInputTime(const CString& inputTime);

}  // namespace tickerra
