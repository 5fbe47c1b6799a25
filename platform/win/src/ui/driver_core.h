// Inside the platform: the UI driver's state and what the platform's modal code asks of it.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "win/modal.h"
#include "win/uidriver.h"

namespace win::detail {

struct Expectation {
  UiKind kind = UiKind::Dialog;
  UINT id = 0;                     // dialogs: the template number
  std::vector<UiStep> steps{};     // dialogs and message boxes
  MenuChoice choice{};             // pop-up menus
  std::vector<std::string> files{};  // file dialogs; none: cancel
  bool anyFileDialog = false;      // a cancel that open and save dialogs both take

  // "dialog 3101", "a message box", ...: what the script waited for, in an error.
  std::string Describe() const;
};

// A dialog or message box whose script runs in its modal loop.
struct ModalSession {
  UiKind kind = UiKind::Dialog;
  UINT id = 0;
  std::string subject;  // "dialog 3101", "message box \"...\"": what errors name (UTF-8)
  std::size_t record = 0;
  std::deque<UiStep> steps;
};

// What the driver reaches inside a modal loop.
class ModalLoopAccess {
 public:
  static void Attach(ModalLoop& loop, std::shared_ptr<ModalSession> session) { loop.m_session = std::move(session); }
  static bool HasSession(const ModalLoop& loop) { return loop.m_session != nullptr; }
};

class DriverCore {
 public:
  static DriverCore& Instance();

  void Expect(Expectation expectation);

  // Records a modal thing as shown and takes the expectation at the front of the queue when `fits` accepts it.
  struct Shown {
    std::size_t record;
    std::optional<Expectation> expectation;
  };
  Shown Show(UiRecord record, const std::function<bool(const Expectation&)>& fits);
  // Changes a record (its answer once the thing has ended, the items a menu showed after all).
  void Update(std::size_t record, const std::function<void(UiRecord&)>& change);
  void End(std::size_t record, INT_PTR answer, std::string answerText = {});

  // Records a dialog or message box, hands its picture to the observer, and makes the session its modal loop
  // runs: the steps of the expectation it took, none when it took none.
  std::shared_ptr<ModalSession> BeginModal(UiRecord record, HWND window,
                                           const std::function<bool(const Expectation&)>& fits);
  // A dialog is up in `loop`: BeginModal for it, and the session attached to the loop.
  void BeginDialog(ModalLoop& loop, HWND window, UINT templateId);
  // The session's thing has ended with `result`: records the answer; steps not run are an error.
  void EndModal(const ModalSession& session, INT_PTR result);

  bool WantsPictures() const;
  // Hands the observer a picture (a window's as it is now), if there is an observer.
  void ShowPicture(UiKind kind, UINT id, const std::string& caption, const Picture& picture);
  void ShowWindowPicture(UiKind kind, UINT id, HWND window);

  void Error(std::string text);

  void Reset();
  std::vector<std::string> Finish();
  std::size_t ExpectationsQueued() const;
  std::vector<UiRecord> Records() const;
  std::vector<std::string> Errors() const;
  void SetObserver(UiObserver* observer);

 private:
  mutable std::mutex m_mutex;
  std::deque<Expectation> m_expected;
  std::vector<UiRecord> m_records;
  std::vector<std::string> m_errors;
  UiObserver* m_observer = nullptr;
};

// Carries out a step that acts on a control of `modal` (or on `modal` itself) as a user would.  False with the
// reason in *error when it cannot.
bool PerformControlStep(HWND modal, const UiStep& step, std::string* error);

// A window's caption as it stands.
std::string WindowCaption(HWND window);

}  // namespace win::detail
