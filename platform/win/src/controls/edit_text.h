// Inside the controls: a text being edited, shared by edit controls and the edit field of combo boxes.
//
// Offsets count bytes of GBK text and always fall on character boundaries, so no edit, selection or limit
// ever splits a double-byte character.  The text itself is the control's caption; an EditField holds what
// goes with it (selection, limit, modified flag, the rules of typing) and changes a copy the control stores.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace win::classic {

// The start of the character holding `offset` (offsets past the end give the end).
std::size_t CharStart(std::string_view text, std::size_t offset);
// Where the caret stops next to `offset` (a character boundary): one character on, or back; a "\r\n" line
// break is one stop.
std::size_t NextCaretStop(std::string_view text, std::size_t offset);
std::size_t PreviousCaretStop(std::string_view text, std::size_t offset);
// Characters, not bytes, in text.
std::size_t CharCount(std::string_view text);

// Lines of a multi-line text: separated by "\r\n" (a lone '\n' counts too).
struct LineSpan {
  std::size_t start;
  std::size_t length;  // without the line break
};
std::vector<LineSpan> SplitLines(std::string_view text);
std::size_t LineOfOffset(const std::vector<LineSpan>& lines, std::size_t offset);

// The selection: `anchor` where it began, `caret` the end that moves.  Empty when both are equal.
struct Selection {
  std::size_t anchor = 0;
  std::size_t caret = 0;
  std::size_t Start() const { return anchor < caret ? anchor : caret; }
  std::size_t End() const { return anchor < caret ? caret : anchor; }
  bool Empty() const { return anchor == caret; }
};

// The largest limit of text, which a limit of 0 stands for (EM_LIMITTEXT, CB_LIMITTEXT).
constexpr std::size_t kLargestEditLimit = 0x7FFFFFFE;

// Whether Shift is held: the caret keys and clicks then extend the selection.
bool ShiftDown();

struct EditRules {
  std::size_t limit = 32767;  // bytes the user may type or paste in
  bool multiLine = false;
  bool readOnly = false;
  bool digitsOnly = false;
  bool upperCase = false;
  bool lowerCase = false;
  // Whether a text still fits the field (a single-line edit without auto-scroll takes no more than it shows);
  // empty: everything fits.
  std::function<bool(std::string_view)> fits;
};

// What an edit did: whether the text changed, and whether a limit stopped (part of) it.
struct EditOutcome {
  bool changed = false;
  bool limitHit = false;
};

class EditField {
 public:
  Selection& Sel() { return m_selection; }
  const Selection& Sel() const { return m_selection; }
  // Puts both ends on character boundaries inside the text (the text may have changed underneath).
  void Clamp(std::string_view text);
  void Select(std::string_view text, std::size_t anchor, std::size_t caret);

  bool Modified() const { return m_modified; }
  void SetModified(bool modified) { m_modified = modified; }

  // Replaces the selection with `insert`, its single-byte letters cased as the rules say.  With `honourLimit`, what
  // would pass the limit (or not fit) is cut at a character boundary and the outcome says so; the caret ends after the
  // insertion.
  EditOutcome ReplaceSelection(std::string& text, std::string_view insert, const EditRules& rules, bool honourLimit);

  // The user's typing: a character (WM_CHAR), with the rules of typing (read-only refuses everything,
  // digits only refuses all but '0'-'9', the limit refuses a character that does not fit whole).  A
  // double-byte character arrives either as one wParam (lead byte high, trail byte low) or as two WM_CHARs,
  // lead byte first.  Backspace deletes the selection or the character before the caret.
  EditOutcome Type(std::string& text, WPARAM character, const EditRules& rules);
  // Caret keys (left, right, home, end, with Shift extending the selection) and Delete.  Up and down are the
  // control's.  Returns whether the key was one of these.
  bool Key(std::string& text, int virtualKey, bool shift, const EditRules& rules, EditOutcome& outcome);
  // Moves the caret to `offset`, extending the selection or not.
  void MoveCaret(std::string_view text, std::size_t offset, bool extend);

 private:
  EditOutcome Insert(std::string& text, std::string_view characters, const EditRules& rules);
  EditOutcome Erase(std::string& text, std::size_t from, std::size_t to);

  Selection m_selection;
  bool m_modified = false;
  char m_pendingLeadByte = 0;  // the first half of a double-byte character typed as two WM_CHARs
};

}  // namespace win::classic
