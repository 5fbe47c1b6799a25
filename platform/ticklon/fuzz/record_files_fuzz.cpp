// Record files from disk, read as each of the four kinds: the layout has one spelling for its records, so a
// file that reads must be saved again byte for byte, and a file that doesn't read leaves nothing behind.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ticklon/ZylQQRecords.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/path.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr char kInputFile[] = "C:\\input.Qik";
constexpr char kSavedFile[] = "C:\\saved.Qik";
// The option store's folder and its two files.
constexpr char kStoreFolder[] = "C:\\";
constexpr char kOptionsFile[] = "C:\\KivOption.Qik";
constexpr char kAutoReplyFile[] = "C:\\KivAutoReply.Qik";

// An absent or unreadable saved file fails here just as differing bytes do. A reader that skipped
// one stray byte at the end of a 101-byte input would be caught, because the saved copy would have
// 100 bytes.
void RequireSameBytes(LPCSTR savedPath, std::string_view input) {
  const auto saved = win::ReadWholeFile(win::MapPath(savedPath));
  zyltest::FuzzRequire(saved && *saved == input, "a file that reads is saved again byte for byte");
}

// Record has to be named by the caller, since it can't be deduced from open and save. The input
// must already be in kInputFile.
template <typename Record, typename Open, typename Save>
void CheckRecordFile(std::string_view input, Open open, Save save) {
  std::vector<Record> records;
  if (open(kInputFile, records) != QikFileResult::Ok) {
    zyltest::FuzzRequire(records.empty(), "a file that doesn't read gives no records");
    return;
  }
  // Saving goes to a file of its own, so kInputFile still holds the input when the next record
  // type is checked.
  zyltest::FuzzRequire(save(kSavedFile, records) == QikFileResult::Ok, "what was read can be saved");
  RequireSameBytes(kSavedFile, input);
}

// Unlike CheckRecordFile, this saves over the file it loaded, because the store's functions take
// no path; each file is therefore written afresh before its load.
void CheckOptionStore(std::string_view input) {
  QQOption options;
  zyltest::WriteFuzzFile(kOptionsFile, input);
  // A refused options file does not end the check: the same bytes are still tried as auto-reply
  // texts.
  if (CZylQorQQBaseFunction::KivDB_loadOptions(options) == QikFileResult::Ok) {
    zyltest::FuzzRequire(CZylQorQQBaseFunction::KivDB_saveOptions(options, 1) == QikFileResult::Ok,
                         "options that were read can be saved");
    RequireSameBytes(kOptionsFile, input);
  }

  std::vector<CString> texts;
  zyltest::WriteFuzzFile(kAutoReplyFile, input);
  if (CZylQorQQBaseFunction::KivDB_loadAutoReply(texts) != QikFileResult::Ok) {
    zyltest::FuzzRequire(texts.empty(), "an auto-reply file that doesn't read gives no texts");
    return;
  }
  zyltest::FuzzRequire(CZylQorQQBaseFunction::KivDB_saveAutoReply(texts, 1) == QikFileResult::Ok,
                       "texts that were read can be saved");
  RequireSameBytes(kAutoReplyFile, input);
}

}  // namespace

ZYL_FUZZ_TARGET(record_files)(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zyltest::FuzzText({data, size});
  zyltest::WriteFuzzFile(kInputFile, input);
  CheckRecordFile<QQ_REPLY_RECORD>(input, CZylQQReplyRecord::OpenHistoryRecord, CZylQQReplyRecord::SaveHistoryRecord);
  CheckRecordFile<QQ_REC_USER>(input, CZylQQRecUserList::OpenUserListRecord, CZylQQRecUserList::SaveRecUserList);
  // The folder has to be set before CheckOptionStore, whose fixed paths lie in it.
  CZylQorQQBaseFunction::KivDB_setDir(kStoreFolder);
  CheckOptionStore(input);
  return 0;
}
