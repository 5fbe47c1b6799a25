/*
 * Carries one record into a database row through chained calls that share a single state. The
 * constructor opens the row, the setters act while the state is still Writing, and Finish commits
 * and reports. A failure is remembered rather than returned, so a caller can chain its fields and
 * look at the result once, from Finish.
 */
#include "db/RowWriter.h"

#include "core/TextGroups.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngWords;

namespace murmelo {

namespace {

void ShowWriteNotice(bool append, LPCSTR kindWords, const std::string& engineMessage) {
  const CString verb = GetLngText(kLngWords, 0, append ? "添加" : "修改");
  const CString words = GetLngText(kLngWords, 0, kindWords);
  CString notice;
  notice.Format("%s%s：%s", verb.GetString(), words.GetString(), engineMessage.c_str());
  CZylDataChannelCtrl::ShowSystemMessageInfo(notice);
}

}  // namespace

RowWriter::RowWriter(AdoRecordsetPtr recordset, bool append, LPCSTR kindWords)
    : recordset_(std::move(recordset)), append_(append), kindWords_(kindWords) {
  if (recordset_ == nullptr) {
    state_ = State::Failed;
  } else if (append_) {
    if (!recordset_->AddNew()) Fail();
  } else {
    recordset_->MoveFirst();
  }
}

RowWriter& RowWriter::Value(LPCSTR field, AdoValue value) {
  if (state_ == State::Writing && !recordset_->PutCollect(field, std::move(value))) Fail();
  return *this;
}

RowWriter& RowWriter::Text(LPCSTR field, CString& text) {
  if (state_ == State::Writing && AdoPutFieldString(recordset_, field, text) != 0) state_ = State::TextRefused;
  return *this;
}

int RowWriter::Finish() {
  // Update can itself fail, so it runs before the Failed test below and its error reaches the same
  // notice.
  if (state_ == State::Writing && !recordset_->Update()) Fail();
  if (state_ == State::Failed) {
    ShowWriteNotice(append_, kindWords_, recordset_ != nullptr ? recordset_->ErrorText() : "no row set");
  }
  return state_ == State::Writing ? 1 : 0;
}

void RowWriter::Fail() { state_ = State::Failed; }

}  // namespace murmelo
