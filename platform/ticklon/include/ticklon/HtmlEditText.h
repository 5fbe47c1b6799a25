// The text of the HTML editor (CTicklonHtmlEditViewCtrl) without its window: the body's HTML as the editor
// writes it, a caret, the edits the keys make, and the pictures and file links the text holds.
//
// Units.  The caret is a byte offset that always sits between units: a tag (from "<" followed by a letter,
// "/" or "!" to its ">" outside quotes, or to the text's end), an entity ("&" then up to nine letters, digits
// or "#" and ";"), or one GBK character.  Any bytes make some units, so a text from anywhere can be edited.
//
// Shapes.  The editor writes a picture as PictureTag and a dropped file as FileLink; the pictures and
// attachments are found again by exactly these markers (see TicklonHtmlEditViewCtrl.h).
//
// Texts are GBK.  Threads: an object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ticklon {

class HtmlEditText {
 public:
  // Replaces the text; the caret goes to the end.
  void Set(std::string_view html);
  const std::string& Html() const { return m_html; }

  std::size_t Caret() const { return m_caret; }
  // Moves the caret to the unit boundary at or before offset (the end for an offset past it).
  void SetCaret(std::size_t offset);
  void MoveLeft();
  void MoveRight();
  void MoveHome() { m_caret = 0; }
  void MoveEnd() { m_caret = m_html.size(); }

  // Inserts html at the caret, which goes after it.
  void Insert(std::string_view html);
  // Removes the unit before the caret; an end tag goes with its whole element when its start tag is found.
  // False when the caret is at the start.
  bool Backspace();

  // Whether the text shows nothing: no picture, and no character but blanks outside the tags.
  bool ShowsNothing() const;
  // The text with the link of each file link (entities decoded) given to check, which may change it; the
  // result is written back escaped.
  std::string WithCheckedFileLinks(const std::function<void(std::string& link)>& check) const;
  // The paths of the pictures and file links in the text, in text order, each once, as the text writes them.
  std::vector<std::string> PictureList() const;
  std::vector<std::string> AttachmentList() const;

  // The text escaped for HTML text and double-quoted attribute values: & < > ".
  static std::string Escape(std::string_view text);
  // <IMG src="file:///PATH"> for a path as the page writes it (escaped).
  static std::string PictureTag(std::string_view escapedPath);
  // <A id=FileCopyStyle href="LINK">NAME (文件大小：SIZE字节)</A>, link and name escaped here.
  static std::string FileLink(std::string_view link, std::string_view name, std::uintmax_t size);
  // "app:hfile[PATH]", the link of a file before the editor's derived class sees it.
  static std::string FileLinkOfPath(std::string_view path);

 private:
  std::string m_html;
  std::size_t m_caret = 0;
};

}  // namespace ticklon
