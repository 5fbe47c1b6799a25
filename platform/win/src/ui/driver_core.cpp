/*
 * Scripts the modal user interface: callers queue what they expect to appear and how to answer it,
 * and platform code reports here when a dialog, menu, file dialog or notice comes up. Show logs
 * the thing and hands over the front expectation if it fits, End or EndModal later stores the
 * answer under the index Show gave out, and Finish turns what is still queued into errors.
 * UiDriver is a thin public face over the one DriverCore, whose mutex guards queue, records,
 * errors and observer pointer. That mutex is not recursive, so logging, rendering and observer
 * calls run outside it.
 */
#include "ui/driver_core.h"

#include <algorithm>

#include "win/gbk.h"
#include "win/gdi.h"
#include "win/log.h"
#include "win/window_frame.h"

namespace win {
namespace detail {
namespace {

std::string Quoted(std::string_view gbkText) { return "\"" + GbkToUtf8(gbkText) + "\""; }

// Dialogs are named by their template number, other kinds by their caption, which is converted
// from GBK because error texts are UTF-8.
std::string SubjectOf(const UiRecord& record) {
  if (record.kind == UiKind::Dialog) return "dialog " + std::to_string(record.id);
  return std::string(UiKindName(record.kind)) + " " + Quoted(record.caption);
}

// An id wins over a text when the choice has both; with neither, the menu counts as dismissed.
std::string DescribeChoice(const MenuChoice& choice) {
  if (choice.id) return "choose " + std::to_string(choice.id);
  if (!choice.text.empty()) return "choose " + Quoted(choice.text);
  return "dismissed";
}

bool FitsDialog(const Expectation& expectation, UINT templateId) {
  return expectation.kind == UiKind::Dialog && expectation.id == templateId;
}

}  // namespace

std::string Expectation::Describe() const {
  switch (kind) {
    case UiKind::Dialog: return "dialog " + std::to_string(id);
    case UiKind::Menu: return "a pop-up menu (" + DescribeChoice(choice) + ")";
    case UiKind::OpenFile:
    case UiKind::SaveFile:
      // Tested before the kind is named, since ExpectFileDialogCancel stores OpenFile although a
      // save dialog may take the expectation too.
      if (anyFileDialog) return "a file dialog (cancelled)";
      return std::string("a ") + UiKindName(kind);
    default: return std::string("a ") + UiKindName(kind);
  }
}

DriverCore& DriverCore::Instance() {
  static auto* core = new DriverCore;  // modal things may still end while the process exits
  return *core;
}

void DriverCore::Expect(Expectation expectation) {
  std::lock_guard lock(m_mutex);
  m_expected.push_back(std::move(expectation));
}

// Looks at the front of the queue alone, so things must come up in the order they were scripted:
// an expectation that does not fit stays there and holds back those behind it. `fits` runs under
// the mutex and must not call back into DriverCore.
DriverCore::Shown DriverCore::Show(UiRecord record, const std::function<bool(const Expectation&)>& fits) {
  std::lock_guard lock(m_mutex);
  // The size before the push is the index the new record will have in m_records.
  Shown shown{m_records.size(), std::nullopt};
  if (!m_expected.empty() && fits(m_expected.front())) {
    shown.expectation = std::move(m_expected.front());
    m_expected.pop_front();
  }
  record.scripted = shown.expectation.has_value();
  m_records.push_back(std::move(record));
  return shown;
}

// `change` runs under the mutex, so it must not call DriverCore again, and its argument refers
// into m_records and is not to be kept.
void DriverCore::Update(std::size_t record, const std::function<void(UiRecord&)>& change) {
  std::lock_guard lock(m_mutex);
  if (record < m_records.size()) change(m_records[record]);  // Reset may have emptied the records meanwhile
}

void DriverCore::End(std::size_t record, INT_PTR answer, std::string answerText) {
  Update(record, [&](UiRecord& ended) {
    ended.ended = true;
    ended.answer = answer;
    ended.answerText = std::move(answerText);
  });
}

std::shared_ptr<ModalSession> DriverCore::BeginModal(UiRecord record, HWND window,
                                                     const std::function<bool(const Expectation&)>& fits) {
  auto session = std::make_shared<ModalSession>();
  // Kind, id and subject are read here because the record is moved into Show below.
  session->kind = record.kind;
  session->id = record.id;
  session->subject = SubjectOf(record);
  Shown shown = Show(std::move(record), fits);
  session->record = shown.record;
  if (shown.expectation) session->steps.assign(shown.expectation->steps.begin(), shown.expectation->steps.end());
  // Comes after Show has released the mutex, because the check for an observer locks it again.
  ShowWindowPicture(session->kind, session->id, window);
  return session;
}

void DriverCore::BeginDialog(ModalLoop& loop, HWND window, UINT templateId) {
  UiRecord record{.kind = UiKind::Dialog, .id = templateId, .caption = WindowCaption(window)};
  ModalLoopAccess::Attach(
      loop, BeginModal(std::move(record), window, [&](const Expectation& e) { return FitsDialog(e, templateId); }));
}

void DriverCore::EndModal(const ModalSession& session, INT_PTR result) {
  End(session.record, result);
  // Steps that only wait for a condition have nothing left to do once the loop has ended: a loop that ends
  // meanwhile stops a waiting step too.
  const bool onlyWaitsLeft = std::ranges::all_of(
      session.steps, [](const UiStep& step) { return step.action == UiStep::Action::WaitUntil; });
  // An empty script leaves here as well, since all_of is true for an empty range; past this line
  // front() therefore has a step to describe.
  if (onlyWaitsLeft) return;
  Error(session.subject + " ended with " + std::to_string(session.steps.size()) +
        " step(s) of its script not run, the first: " + session.steps.front().Describe());
}

bool DriverCore::WantsPictures() const {
  std::lock_guard lock(m_mutex);
  return m_observer != nullptr;
}

void DriverCore::ShowPicture(UiKind kind, UINT id, const std::string& caption, const Picture& picture) {
  UiObserver* observer;
  {
    // Copies the pointer and lets go of the mutex before the call, so that OnPicture may itself
    // use the driver without a deadlock.
    std::lock_guard lock(m_mutex);
    observer = m_observer;
  }
  if (observer) observer->OnPicture(kind, id, caption, picture);
}

void DriverCore::ShowWindowPicture(UiKind kind, UINT id, HWND window) {
  if (!WantsPictures()) return;  // no rendering when nobody looks
  if (auto picture = RenderWindowWithFrame(window)) ShowPicture(kind, id, WindowCaption(window), *picture);
}

void DriverCore::Error(std::string text) {
  // Logged before the lock is taken, so the mutex is not held during output.
  Log(LogLevel::Error, text);
  std::lock_guard lock(m_mutex);
  m_errors.push_back(std::move(text));
}

// Leaves the observer in place.
void DriverCore::Reset() {
  std::lock_guard lock(m_mutex);
  m_expected.clear();
  m_records.clear();
  m_errors.clear();
}

// Returns earlier errors along with the unmet expectations. The queue is emptied, so a second call
// does not report the same expectations twice, while the errors stay until Reset.
std::vector<std::string> DriverCore::Finish() {
  std::vector<std::string> unmet;
  {
    std::lock_guard lock(m_mutex);
    for (const Expectation& expectation : m_expected)
      unmet.push_back("the script expected " + expectation.Describe() + ", which never came");
    m_expected.clear();
  }
  // Error locks the mutex itself, which is why the texts are gathered first and passed on once the
  // lock is gone.
  for (std::string& text : unmet) Error(std::move(text));
  return Errors();
}

std::size_t DriverCore::ExpectationsQueued() const {
  std::lock_guard lock(m_mutex);
  return m_expected.size();
}

// Hands out a copy, which the caller can read without the lock while further records are added.
std::vector<UiRecord> DriverCore::Records() const {
  std::lock_guard lock(m_mutex);
  return m_records;
}

std::vector<std::string> DriverCore::Errors() const {
  std::lock_guard lock(m_mutex);
  return m_errors;
}

void DriverCore::SetObserver(UiObserver* observer) {
  std::lock_guard lock(m_mutex);
  m_observer = observer;
}

std::string WindowCaption(HWND window) {
  // The extra byte is room for the NUL that GetWindowTextA writes; resizing to its return value
  // drops it again. A caption "abc" gets 4 bytes and ends up with 3, and a return of 0 leaves an
  // empty string.
  std::string caption(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  caption.resize(static_cast<std::size_t>(GetWindowTextA(window, caption.data(), static_cast<int>(caption.size()))));
  return caption;
}

}  // namespace detail

const char* UiKindName(UiKind kind) {
  switch (kind) {
    case UiKind::Dialog: return "dialog";
    case UiKind::MessageBox: return "message box";
    case UiKind::Menu: return "pop-up menu";
    case UiKind::OpenFile: return "open-file dialog";
    case UiKind::SaveFile: return "save-file dialog";
    case UiKind::Notice: return "notice";
  }
  // Reached by a value that is none of the enumerators handled above.
  return "?";
}

UiDriver& UiDriver::Instance() {
  static UiDriver driver;
  return driver;
}

void UiDriver::ExpectDialog(UINT templateId, std::vector<UiStep> steps) {
  detail::DriverCore::Instance().Expect({.kind = UiKind::Dialog, .id = templateId, .steps = std::move(steps)});
}

void UiDriver::ExpectMessageBox(std::vector<UiStep> steps) {
  detail::DriverCore::Instance().Expect({.kind = UiKind::MessageBox, .steps = std::move(steps)});
}

void UiDriver::ExpectMenu(MenuChoice choice) {
  detail::DriverCore::Instance().Expect({.kind = UiKind::Menu, .choice = std::move(choice)});
}

// An empty list makes the open dialog cancel; unlike the expectation of ExpectFileDialogCancel, a
// save dialog does not take it.
void UiDriver::ExpectOpenFile(std::vector<std::string> windowsPaths) {
  detail::DriverCore::Instance().Expect({.kind = UiKind::OpenFile, .files = std::move(windowsPaths)});
}

void UiDriver::ExpectSaveFile(std::string windowsPath) {
  detail::DriverCore::Instance().Expect({.kind = UiKind::SaveFile, .files = {std::move(windowsPath)}});
}

// No files means cancel, and the flag lets a save dialog take this too although the kind says
// OpenFile.
void UiDriver::ExpectFileDialogCancel() {
  detail::DriverCore::Instance().Expect({.kind = UiKind::OpenFile, .anyFileDialog = true});
}

void UiDriver::Reset() { detail::DriverCore::Instance().Reset(); }

std::vector<std::string> UiDriver::Finish() { return detail::DriverCore::Instance().Finish(); }

std::size_t UiDriver::ExpectationsQueued() const { return detail::DriverCore::Instance().ExpectationsQueued(); }

std::vector<UiRecord> UiDriver::Records() const { return detail::DriverCore::Instance().Records(); }

std::vector<UiRecord> UiDriver::Records(UiKind kind) const {
  std::vector<UiRecord> records = Records();
  std::erase_if(records, [&](const UiRecord& record) { return record.kind != kind; });
  return records;
}

std::vector<std::string> UiDriver::Errors() const { return detail::DriverCore::Instance().Errors(); }

void UiDriver::SetObserver(UiObserver* observer) { detail::DriverCore::Instance().SetObserver(observer); }

void UiDriver::OnModalShown(HWND hwnd, UINT templateId) {
  ModalLoop* loop = ModalLoop::Of(hwnd);
  if (!loop || !hwnd) {
    ReportError("dialog " + std::to_string(templateId) + " was shown with no modal loop running for its window");
    return;
  }
  // A loop that already has a session is left alone, so reporting the same dialog twice does not
  // use up a second expectation.
  if (!detail::ModalLoopAccess::HasSession(*loop)) detail::DriverCore::Instance().BeginDialog(*loop, hwnd, templateId);
}

// A notice needs no answer: the predicate refuses whatever is queued, so the script's next
// expectation stays for the next modal thing, and the record is ended at once with 0.
void UiDriver::RecordNotice(std::string caption, std::string text) {
  detail::DriverCore& core = detail::DriverCore::Instance();
  const auto shown = core.Show({.kind = UiKind::Notice, .caption = std::move(caption), .text = std::move(text)},
                               [](const detail::Expectation&) { return false; });
  core.End(shown.record, 0);
}

void UiDriver::ReportError(std::string text) { detail::DriverCore::Instance().Error(std::move(text)); }

}  // namespace win
