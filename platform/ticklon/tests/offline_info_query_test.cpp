/*
 * Writes a query into a zeroed record and reads it back at fixed offsets, so the byte layout
 * itself is tested, along with the defaults and the cutting of long texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ticklon/OfflineInfoQuery.h"
#include "ticklon/TransmitPacket.h"

namespace {

// Reads up to the first NUL. A text written without one would run on into the next field and fail
// the comparison.
std::string FieldAt(const std::vector<BYTE>& record, std::size_t offset) {
  return reinterpret_cast<const char*>(&record[offset]);
}

TEST(OfflineInfoQueryTest, EveryFieldLandsAtItsOffset) {
  OfflineInfoQuery query;
  query.bAll = true;
  query.nInfoId = 7;
  query.nReplyCommand = 513;
  query.strUserId = "sender";
  query.strInfoType = "走马灯";
  query.strReceiverId = "receiver";
  query.strLevel = "level";
  query.strTitle = "title";
  query.strStatus = "未读";
  query.strInputStartTime = "2026-12-13";
  query.strInputEndTime = "2026-12-15";
  query.strCheckUserId = "checker";
  query.strCheckStatus = "checked";
  std::vector<BYTE> record(offline_query::kSize, 0);
  WriteOfflineInfoQuery(record, query);

  EXPECT_EQ(record[0], 1);
  EXPECT_EQ(record[1], 1);
  EXPECT_EQ(ReadInt32(record, 4), 7);
  EXPECT_EQ(ReadInt32(record, 8), 513);
  // A field must end before the next offset: the title, from 76 to 332, has at most 256 bytes.
  const struct {
    std::size_t offset;
    const char* text;
  } fields[] = {{12, "sender"},  {28, "走马灯"},      {44, "receiver"},     {60, "level"},
                {76, "title"},   {332, "未读"},       {348, "2026-12-13"}, {380, "2026-12-15"},
                {412, "checker"}, {428, "checked"}};
  for (const auto& field : fields) EXPECT_EQ(FieldAt(record, field.offset), field.text) << "at " << field.offset;
}

TEST(OfflineInfoQueryTest, LongTextsAreCutWithinTheirFieldsAndLeaveTheNextAlone) {
  OfflineInfoQuery query;
  // Twenty characters for a field of 16 bytes, from 12 to 28; uncut, they would overwrite the
  // start of the info type.
  query.strUserId = "0123456789ABCDEFGHIJ";
  query.strInfoType = "走马灯";
  std::vector<BYTE> record(offline_query::kSize, 0);
  WriteOfflineInfoQuery(record, query);
  EXPECT_EQ(FieldAt(record, 12), "0123456789ABCDE") << "15 bytes and the NUL";
  EXPECT_EQ(FieldAt(record, 28), "走马灯");
  EXPECT_EQ(record[0], 1) << "oldest first unless asked otherwise";
  EXPECT_EQ(record[1], 0);
}

}  // namespace
