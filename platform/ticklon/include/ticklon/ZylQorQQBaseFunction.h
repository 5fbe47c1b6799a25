// The messaging library's helper functions that the plug-ins call.
//
// Threads: the text functions run on any thread.  The option store (KivDB_*) may be called from any thread;
// its calls are serialised.  DelFileInDir touches only the folder it is given.  ShowUserInfoDlg runs on a
// thread with windows, as every dialog does (win/dialog.h).
#pragma once

#include <cstdint>
#include <vector>

#include "ticklon/QQOption.h"
#include "ticklon/QikFile.h"
#include "win/clock.h"
#include "win/cstring.h"
#include "win/gdi.h"
#include "win/types.h"

struct USER_INFO_FIELDS;

// The caption of the relay program's hidden window, by which the plug-ins find it.
constexpr const char* kRelayWindowTitle = "DUZUDUZIDAZ_IVIZERUZ";

// What SendCopyDataMsg did with a packet.
enum class RelaySendResult {
  Sent,           // handed to the relay's window, which answers the reply window later
  NoRelay,        // no relay window was found: the relay is not running (starting it is the runner's job)
  InvalidPacket,  // no packet, a length that is not positive, or more than a window message can carry
};

class CZylQorQQBaseFunction {
 public:
  // Delivers a relay packet of `length` bytes to the relay's window by WM_COPYDATA, with hReplyWnd as the
  // sending window (null: no answer wanted); the relay's answer reaches hReplyWnd later as WM_COPYDATA.
  // The packet must come from new BYTE[] (as the plug-ins' MakeTransmitPacket makes it): the caller hands it
  // over and this function releases it in every case.  The service type and address are the caller's
  // record of where the packet is going; the relay knows its addresses from command 0, so they are not sent.
  static RelaySendResult SendCopyDataMsg(BYTE* pPacket, int nLength, HWND hReplyWnd, int nServiceType,
                                         LPCSTR lpszServiceUrl);

  // An account without its server part: the text before the first "@" (all of it when there is none).
  static CString Remove_StrServer(LPCSTR account);

  // A boolean of a server answer: TRUE for "true" in any case and for a non-zero decimal number, else FALSE
  // (null, empty and any other text included).
  static BOOL IsGetValueBOOL(LPCSTR value);
  // The text escaped for an XML element or attribute value: & < > " ' as their entity references.
  static CString ChangeToXML(LPCSTR text);

  // The plain text of an HTML text: tags (and comments) removed, entities decoded.  A tag starts with "<"
  // followed by a letter, "/", "!" or "?" and ends at the next ">" outside quotes; any other "<" is text, and
  // a tag the text ends inside of is dropped.  Decoded entities: &amp; &lt; &gt; &quot; &apos; and &nbsp; (a
  // blank); any other "&" stays as written.
  static CString ClearHtmTag(LPCSTR html);
  // The text a page form stands for: a picture's or file's path as the page writes it, with the entities
  // above decoded ("C:\a&amp;b.bmp" is the file "C:\a&b.bmp").  Tags are left alone.
  static CString ReplaceHtmlTag(LPCSTR text);
  // The date and time of a text "YYYY-MM-DD HH:MM:SS" (withClock non-zero) or of the "YYYY-MM-DD" that
  // begins it (withClock 0: midnight), into time.  FALSE, with time untouched, for a text of another form or
  // a day or time that does not exist.
  static BOOL GetTime(LPCSTR text, int withClock, SYSTEMTIME& time);

  // Deletes the plain files directly in `folder` (a Windows path) whose names match `pattern` and whose
  // last modification, as a local date, lies from the date of `from` to the date of `to`, both days
  // included; a date of year 0 (a date picker showing no date gives all zeros) leaves that side open.  The
  // pattern is one or more wildcards separated by ";" ("*.*", "*.GIF;*.jpg"): "*" any run of characters,
  // "?" one character, letters in any case, and a wildcard ending in ".*" also matches names without an
  // extension.
  // Sub-folders and links are never entered nor deleted.  Answers the number of files deleted: 0 when the
  // folder is missing or nothing matched; -1 when the pattern is empty or names anything but a file name (a
  // separator, a drive), the folder can't be read, or a matching file could not be deleted (the others are).
  static int DelFileInDir(LPCSTR folder, LPCSTR pattern, const SYSTEMTIME& from, const SYSTEMTIME& to);

  // A modal dialog on a user's details (ticklon/UserInfoDlg.h): the details shown, the greetings and sounds
  // editable.  On OK the edited texts are written back into `fields` and the answer is IDOK; otherwise the
  // fields are unchanged and the answer is the dialog's (IDCANCEL, or -1 when it could not be made).
  static INT_PTR ShowUserInfoDlg(USER_INFO_FIELDS& fields);

  // A file size as a short text of at most kMaxSizeTextBytes bytes: below 1024 bytes the count and "B"
  // ("512B"); then the size in KB or MB (1024-based) with one decimal ("1.5KB", "10.0MB"), in GB with two
  // ("2.00GB"), rounded half up.  A unit is used while the rounded figure stays below 1024 ("1023.9KB", then
  // "1.0MB").  A negative size, which no file has, gives "0B".
  static CString FormatSize(std::int64_t bytes);
  static constexpr int kMaxSizeTextBytes = 19;

  // A name for a new file in `folder` (a Windows path; a missing final separator is added): the folder,
  // prefix, the local date and time, a number counting from 1 and the extension (with or without its dot):
  // "<folder>Screen20261215-031502-1.bmp".  The number is the first one no existing file in the folder
  // has, so the name is free when this returns; the file is not created.  Empty when the folder does not
  // exist, or the prefix or extension holds a path separator or a drive colon.
  static CString CreateFileName(LPCSTR folder, LPCSTR prefix, LPCSTR extension);

  // ---- The option store ----
  // Keeps the option record and the list of automatic-reply texts of one user in two record files
  // (ticklon/QikFile.h) in the store's folder: "KivOption.Qik" and "KivAutoReply.Qik".  Saves replace what
  // was stored.  The int arguments of the saves are the callers' and not used: every save is written through
  // at once.  Until KivDB_setDir names a folder every call answers QikFileResult::NoFolder.

  // The store's folder (a Windows path; missing folders are made at the first save).  An empty or null
  // folder unsets it.
  static void KivDB_setDir(LPCSTR folder);
  // The record's automatic-reply text is stored up to its first NUL (at most 499 bytes).
  static QikFileResult KivDB_saveOptions(const QQOption& options, int flags);
  // Fills `options` from the store; on any other answer than Ok it is left unchanged.
  static QikFileResult KivDB_loadOptions(QQOption& options);
  // Stores the texts in their order; at most kMaxAutoReplies texts of at most kMaxAutoReplyBytes bytes each.
  static QikFileResult KivDB_saveAutoReply(const std::vector<CString>& texts, int flags);
  // The stored texts in their order; on any other answer than Ok `texts` is left empty.
  static QikFileResult KivDB_loadAutoReply(std::vector<CString>& texts);

  static constexpr int kMaxAutoReplies = 1000;
  static constexpr int kMaxAutoReplyBytes = 16 * 1024;
};

// ---- Picture files ----
// Free functions, as the plug-ins call them, apart from the helper class.  Pictures are read and written
// through the drawing layer (win/bitmap.h, win/gdi.h); paths are Windows paths.

// Writes the bitmap as an uncompressed 24-bit BMP file (bottom-up rows, the file and info headers), the
// form win::ReadBmpFile reads.  An existing file of that name is replaced in one step.  FALSE, with nothing
// written, for a null or unknown bitmap, an empty path or a folder that does not exist.
BOOL SaveBitmapToFile(HBITMAP bitmap, LPCSTR path);

// The modes of BmpToPic.
constexpr int kBmpToPng = 1;

// Converts the BMP file at `path` to the compact picture format of the mode (kBmpToPng: an 8-bit RGB PNG
// file) beside it: `path` then names the new file (its extension becomes ".png") and the BMP is removed.
// FALSE with `path` and the file left as they were for another mode, a file that is no BMP the drawing
// layer reads, or a PNG file of that name that exists already (it is never overwritten).
BOOL BmpToPic(CString& path, int mode);
