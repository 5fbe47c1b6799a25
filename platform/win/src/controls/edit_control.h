// Inside the controls: the edit control, which the rich edit control extends.
#pragma once

#include <string>
#include <string_view>

#include "classic_control.h"
#include "edit_text.h"

namespace win::classic {

class EditControl : public ClassicControl {
 public:
  EditControl(HWND hwnd, const CREATESTRUCT& create);

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc, const RECT& client) override;

 protected:
  // Whether the parent hears this notification (the rich edit's event mask filters some).
  virtual bool Wants(WORD notification) const;
  // Fills the background and sets the DC's text colour.
  virtual void PaintBackground(HDC dc, const RECT& client) const;

  // Replaces the whole text as WM_SETTEXT does: caret at the start, not modified.
  void ResetText(std::string_view text);
  // Replaces the selection (with the limit, or without) and tells the parent: EN_MAXTEXT when the limit cut
  // it, EN_UPDATE and EN_CHANGE when the text changed.
  void ReplaceSelection(std::string_view text, bool honourLimit);
  void SetLimit(std::size_t limit) { m_limit = limit; }
  std::size_t Limit() const { return m_limit; }
  EditField& Field() { return m_field; }
  bool MultiLine() const;
  void Notify(WORD notification) const;
  void ScrollCaretIntoView();
  // The character nearest a point in client coordinates, and a character's top left.
  std::size_t OffsetAt(POINT point) const;
  POINT PositionOf(std::size_t offset) const;

 private:
  EditRules Rules() const;
  RECT TextArea() const;
  int VisibleLines() const;
  // The text as shown: password characters in place of the text's characters.
  std::string Shown(std::string_view text) const;
  int ShownWidth(std::string_view text) const { return TextWidth(Shown(text)); }
  // Where a line (the part of it that shows) begins across the area: aligned by ES_CENTER / ES_RIGHT while it
  // fits.
  int LineX(const RECT& area, std::string_view line) const;

  void AfterEdit(const EditOutcome& outcome, std::string& text);
  void OnChar(WPARAM character);
  void OnKeyDown(int virtualKey);
  void MoveByLine(std::string_view text, int lines, bool extend);
  void OnPress(LPARAM lParam);
  LRESULT GetSelection(WPARAM wParam, LPARAM lParam);
  void SetSelection(WPARAM wParam, LPARAM lParam);
  LRESULT LineIndex(WPARAM line);
  LRESULT LineLength(WPARAM offset);
  LRESULT CopyLine(WPARAM line, LPARAM buffer);
  LRESULT LineFromChar(WPARAM offset);
  LRESULT ScrollLines(int lines);
  void SetMargins(WPARAM which, DWORD margins);
  void SetPasswordChar(char character);
  void PaintLine(HDC dc, const RECT& area, int y, std::string_view text, std::size_t from, std::size_t to) const;

  EditField m_field;
  std::size_t m_limit = 32767;
  char m_passwordChar = 0;
  std::size_t m_scroll = 0;  // single-line: the first byte shown; multi-line: the first line shown
  int m_leftMargin = 1;
  int m_rightMargin = 1;
  bool m_selecting = false;  // a left press selecting with the mouse, until its release
};

// The rich edit classes, registered with the edit class.
void RegisterRichEditClasses();

}  // namespace win::classic
