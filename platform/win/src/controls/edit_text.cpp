/*
 * Edits a string of GBK bytes owned by the caller, while the field keeps the selection, the
 * modified flag and half-typed characters. Typing and keys first clamp the selection to the
 * current text, then go through Insert or Erase, which report an EditOutcome. The helpers above
 * them find character boundaries by walking from the start of the text, because a trail byte
 * looked at alone can pass for a lead byte or a letter.
 */
#include "edit_text.h"

#include <algorithm>
#include <utility>

#include "win/gbk.h"
#include "win/messages.h"
#include "win/window.h"

namespace win::classic {
namespace {

constexpr char kBackspace = '\b';

// Written as offset + 1 < size so that an empty text does not make an unsigned size() - 1 wrap.
bool IsLineBreakAt(std::string_view text, std::size_t offset) {
  return offset + 1 < text.size() && text[offset] == '\r' && text[offset + 1] == '\n';
}

// The longest head of `text` that ends on a character boundary and is at most `bytes` long.
std::size_t WholeCharsWithin(std::string_view text, std::size_t bytes) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // With "ab" followed by a double-byte character and 3 bytes allowed, next goes 1, 2, 4, so the
    // result is 2.
    const std::size_t next = pos + GbkCharLength(text, pos);
    if (next > bytes) break;
    pos = next;
  }
  return pos;
}

char CasedAscii(char c, const EditRules& rules) {
  if (rules.upperCase && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (rules.lowerCase && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

// The text as it goes in: single-byte letters cased by the rules.
std::string Prepared(std::string_view insert, const EditRules& rules) {
  std::string prepared(insert);
  // Stepping by whole characters skips trail bytes, which may have the value of an ASCII letter;
  // casing one would turn the character into another.
  for (std::size_t pos = 0; pos < prepared.size(); pos += GbkCharLength(prepared, pos))
    prepared[pos] = CasedAscii(prepared[pos], rules);
  return prepared;
}

bool Fits(const EditRules& rules, std::string_view text) { return !rules.fits || rules.fits(text); }

}  // namespace

// GetKeyState sets the high bit of its SHORT while the key is down, which makes the value
// negative.
bool ShiftDown() { return GetKeyState(VK_SHIFT) < 0; }

std::size_t CharStart(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return text.size();
  std::size_t pos = 0;
  while (true) {
    const std::size_t next = pos + GbkCharLength(text, pos);
    if (next > offset) return pos;
    pos = next;
  }
}

std::size_t NextCaretStop(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return text.size();
  if (IsLineBreakAt(text, offset)) return offset + 2;
  return offset + GbkCharLength(text, offset);
}

std::size_t PreviousCaretStop(std::string_view text, std::size_t offset) {
  if (offset == 0) return 0;
  // Looking back at raw bytes works here because '\r' and '\n' are below the range of GBK trail
  // bytes.
  if (offset >= 2 && IsLineBreakAt(text, offset - 2)) return offset - 2;
  return CharStart(text, offset - 1);
}

std::size_t CharCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += GbkCharLength(text, pos)) ++count;
  return count;
}

// The result has at least one line, even for an empty text, and a trailing break adds an empty
// last line: "a\r\n" gives {0, 1} and {3, 0}.
std::vector<LineSpan> SplitLines(std::string_view text) {
  std::vector<LineSpan> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t newline = text.find('\n', start);
    if (newline == std::string_view::npos) break;
    // The newline > start test keeps an empty line from looking at the byte before its own start,
    // or before the text.
    const std::size_t end = newline > start && text[newline - 1] == '\r' ? newline - 1 : newline;
    lines.push_back({start, end - start});
    start = newline + 1;
  }
  lines.push_back({start, text.size() - start});
  return lines;
}

std::size_t LineOfOffset(const std::vector<LineSpan>& lines, std::size_t offset) {
  const auto after = std::upper_bound(lines.begin(), lines.end(), offset,
                                      [](std::size_t value, const LineSpan& line) { return value < line.start; });
  return after == lines.begin() ? 0 : static_cast<std::size_t>(after - lines.begin() - 1);
}

void EditField::Clamp(std::string_view text) {
  m_selection.anchor = CharStart(text, m_selection.anchor);
  m_selection.caret = CharStart(text, m_selection.caret);
}

void EditField::Select(std::string_view text, std::size_t anchor, std::size_t caret) {
  m_selection = {anchor, caret};
  Clamp(text);
}

void EditField::MoveCaret(std::string_view text, std::size_t offset, bool extend) {
  m_selection.caret = CharStart(text, offset);
  if (!extend) m_selection.anchor = m_selection.caret;
}

// Does not look at readOnly, so that check is up to the caller. The insertion is copied before the
// text changes, so `insert` may be a view into `text` itself.
EditOutcome EditField::ReplaceSelection(std::string& text, std::string_view insert, const EditRules& rules,
                                        bool honourLimit) {
  Clamp(text);
  const std::size_t start = m_selection.Start();
  const std::size_t end = m_selection.End();
  std::string prepared = Prepared(insert, rules);
  EditOutcome outcome;
  if (honourLimit) {
    const std::size_t kept = text.size() - (end - start);
    // The text may already exceed the limit, and the unsigned subtraction would then wrap. With
    // limit 10, 8 bytes of text and 3 selected, kept is 5 and room is 5.
    const std::size_t room = rules.limit > kept ? rules.limit - kept : 0;
    std::size_t take = WholeCharsWithin(prepared, room);
    // Builds the text as it would be with a given head of the insertion; the loop below drops one
    // character at a time until that fits or nothing is left.
    const auto candidate = [&](std::size_t bytes) {
      return text.substr(0, start) + prepared.substr(0, bytes) + text.substr(end);
    };
    while (take > 0 && !Fits(rules, candidate(take))) take = CharStart(prepared, take - 1);
    outcome.limitHit = take < prepared.size();
    prepared.resize(take);
  }
  // Removing a selection counts as a change even if the limit cut the insertion to nothing, so
  // changed and limitHit can both be true.
  outcome.changed = end > start || !prepared.empty();
  text.replace(start, end - start, prepared);
  m_selection.anchor = m_selection.caret = start + prepared.size();
  if (outcome.changed) m_modified = true;
  return outcome;
}

// All or nothing, unlike the cutting in ReplaceSelection: a refusal leaves text and selection
// alone. With limit 10 and 9 bytes kept, Enter is refused because "\r\n" needs two. The selection
// must already be clamped.
EditOutcome EditField::Insert(std::string& text, std::string_view characters, const EditRules& rules) {
  const std::size_t kept = text.size() - (m_selection.End() - m_selection.Start());
  std::string candidate = text;
  candidate.replace(m_selection.Start(), m_selection.End() - m_selection.Start(), characters);
  if (kept + characters.size() > rules.limit || !Fits(rules, candidate)) return {false, true};
  return ReplaceSelection(text, characters, rules, false);
}

EditOutcome EditField::Erase(std::string& text, std::size_t from, std::size_t to) {
  // Covers Backspace at the start and Delete at the end, where both offsets are equal; the
  // modified flag then stays as it was.
  if (to <= from) return {};
  text.erase(from, to - from);
  m_selection.anchor = m_selection.caret = from;
  m_modified = true;
  return {true, false};
}

EditOutcome EditField::Type(std::string& text, WPARAM character, const EditRules& rules) {
  Clamp(text);
  std::string typed;
  if (character > 0xFF) {
    typed = {static_cast<char>((character >> 8) & 0xFF), static_cast<char>(character & 0xFF)};
    m_pendingLeadByte = 0;
  } else {
    const char byte = static_cast<char>(character);
    // Taking the pending byte clears it whatever follows, so a lead byte without a valid second
    // byte is dropped and the new byte is handled by itself.
    const char lead = std::exchange(m_pendingLeadByte, 0);
    // Tested before the lead-byte case because the ranges overlap: in 0xB0 0xA1 the second byte
    // could also begin a character.
    if (lead && IsGbkSecondByte(byte)) {
      typed = {lead, byte};
    } else if (IsGbkLeadByte(byte)) {
      m_pendingLeadByte = byte;
      return {};
    } else {
      typed = std::string(1, byte);
    }
  }
  if (typed.size() == 2 && GbkCharLength(typed, 0) != 2) return {};  // not a double-byte character
  if (rules.readOnly) return {};
  const char first = typed[0];
  // Backspace, Enter and Tab are handled before the control-character and digits-only checks,
  // which would otherwise refuse them.
  if (typed.size() == 1 && first == kBackspace) {
    if (!m_selection.Empty()) return Erase(text, m_selection.Start(), m_selection.End());
    return Erase(text, PreviousCaretStop(text, m_selection.caret), m_selection.caret);
  }
  if (typed.size() == 1 && first == '\r') return rules.multiLine ? Insert(text, "\r\n", rules) : EditOutcome{};
  if (typed.size() == 1 && first == '\t') return rules.multiLine ? Insert(text, "\t", rules) : EditOutcome{};
  // Ctrl with a letter also arrives as a control character, such as 0x01 for Ctrl+A, and must not
  // end up in the text.
  if (typed.size() == 1 && (static_cast<unsigned char>(first) < 0x20 || first == 0x7F)) return {};
  if (rules.digitsOnly && (typed.size() != 1 || first < '0' || first > '9')) return {};
  return Insert(text, typed, rules);
}

// Only Delete writes `outcome`, so the caller should pass in a fresh one. True means the key was
// recognised, not that anything moved or changed.
bool EditField::Key(std::string& text, int virtualKey, bool shift, const EditRules& rules, EditOutcome& outcome) {
  Clamp(text);
  // A single-line field is treated as one span, so Home and End go to the ends of the text even if
  // it contains line breaks.
  const std::vector<LineSpan> lines = rules.multiLine ? SplitLines(text) : std::vector<LineSpan>{{0, text.size()}};
  const LineSpan& line = lines[LineOfOffset(lines, m_selection.caret)];
  switch (virtualKey) {
    case VK_LEFT:
      // Without Shift, a selection collapses to the side of the arrow, wherever the caret is: with
      // 2 to 5 selected, Left goes to 2 and Right to 5.
      if (!shift && !m_selection.Empty())
        MoveCaret(text, m_selection.Start(), false);
      else
        MoveCaret(text, PreviousCaretStop(text, m_selection.caret), shift);
      return true;
    case VK_RIGHT:
      if (!shift && !m_selection.Empty())
        MoveCaret(text, m_selection.End(), false);
      else
        MoveCaret(text, NextCaretStop(text, m_selection.caret), shift);
      return true;
    case VK_HOME: MoveCaret(text, line.start, shift); return true;
    case VK_END: MoveCaret(text, line.start + line.length, shift); return true;
    case VK_DELETE:
      if (rules.readOnly) return true;
      outcome = m_selection.Empty() ? Erase(text, m_selection.caret, NextCaretStop(text, m_selection.caret))
                                    : Erase(text, m_selection.Start(), m_selection.End());
      return true;
    default: return false;
  }
}

}  // namespace win::classic
