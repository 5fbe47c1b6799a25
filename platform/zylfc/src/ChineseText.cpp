// Chinese text services of the data channel: pinyin initials, simplified to traditional forms in BIG5, and
// the character of a key press.  The transforms are ICU's ("Han-Latin", "Hans-Hant") and its BIG5 converter;
// each is made once and used under a lock, since ICU's transliterators are not to be shared between threads
// without one.
#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "win/gbk.h"
#include "win/log.h"
#include "win/messages.h"
#include "win/window.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

// A transliterator made on first use; null (logged once) when ICU lacks its rules.
class SharedTransform {
 public:
  explicit SharedTransform(const char* id) : m_id(id) {}

  // The text transformed, or as it was without the transform.
  icu::UnicodeString Apply(icu::UnicodeString text) {
    const std::lock_guard lock(m_mutex);
    if (!m_tried) Make();
    if (m_transform) m_transform->transliterate(text);
    return text;
  }

 private:
  void Make() {
    m_tried = true;
    UErrorCode status = U_ZERO_ERROR;
    m_transform.reset(icu::Transliterator::createInstance(m_id, UTRANS_FORWARD, status));
    if (U_FAILURE(status)) {
      m_transform.reset();
      win::Log(win::LogLevel::Error, std::string("ICU has no transform ") + m_id + ": " + u_errorName(status));
    }
  }

  const char* m_id;
  std::mutex m_mutex;
  bool m_tried = false;
  std::unique_ptr<icu::Transliterator> m_transform;
};

SharedTransform& PinyinTransform() {
  static SharedTransform transform("Han-Latin; Latin-ASCII");
  return transform;
}

SharedTransform& TraditionalTransform() {
  static SharedTransform transform("Hans-Hant");
  return transform;
}

icu::UnicodeString FromGbk(std::string_view gbk) { return icu::UnicodeString::fromUTF8(win::GbkToUtf8(gbk)); }

// Full-width forms of the ASCII characters ('Ａ', '１', '（') stand for those characters.
constexpr UChar32 kFirstFullWidth = 0xFF01;
constexpr UChar32 kLastFullWidth = 0xFF5E;
constexpr UChar32 kFullWidthOffset = 0xFEE0;

// The code of one double-byte character: the upper-case initial of a Han character's pinyin, the ASCII
// character of a full-width form; 0 for anything else (punctuation, other scripts, an invalid byte).
char CodeOfCharacter(std::string_view gbkCharacter) {
  const icu::UnicodeString character = FromGbk(gbkCharacter);
  const UChar32 code = character.char32At(0);
  if (code >= kFirstFullWidth && code <= kLastFullWidth) return static_cast<char>(code - kFullWidthOffset);
  UErrorCode status = U_ZERO_ERROR;
  if (uscript_getScript(code, &status) != USCRIPT_HAN || U_FAILURE(status)) return 0;
  const icu::UnicodeString latin = PinyinTransform().Apply(character);
  const UChar first = latin.isEmpty() ? 0 : latin.charAt(0);
  if (first >= 'a' && first <= 'z') return static_cast<char>(first - 'a' + 'A');
  return first >= 'A' && first <= 'Z' ? static_cast<char>(first) : 0;
}

// ICU's BIG5 converter, which writes '?' for a character BIG5 lacks.
std::string ToBig5(const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open("Big5", &status), &ucnv_close);
  if (U_FAILURE(status)) {
    win::Log(win::LogLevel::Error, std::string("ICU has no BIG5 converter: ") + u_errorName(status));
    return {};
  }
  ucnv_setSubstChars(converter.get(), "?", 1, &status);
  std::string big5(static_cast<std::size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(text.length(), 2)), '\0');
  const int32_t length = text.extract(big5.data(), static_cast<int32_t>(big5.size()), converter.get(), status);
  if (U_FAILURE(status)) return {};
  big5.resize(static_cast<std::size_t>(length));
  return big5;
}

// Virtual keys of the numeric keypad and the full stop, which the platform's key list leaves out.
constexpr WPARAM kNumpad0 = 0x60;
constexpr WPARAM kNumpad9 = 0x69;
constexpr WPARAM kNumpadDecimal = 0x6E;
constexpr WPARAM kFullStop = 0xBE;
// The flags' context bit: Alt is held.
constexpr LPARAM kAltHeld = LPARAM{1} << 29;

bool IsDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

// The character a key types, or 0: a key with Control or Alt, or a digit or full stop with Shift, types none
// of the characters asked for here.
char CharacterOfKey(WPARAM key, LPARAM flags) {
  if (IsDown(VK_CONTROL) || (flags & kAltHeld)) return 0;
  const bool shift = IsDown(VK_SHIFT);
  if (key >= 'A' && key <= 'Z') return static_cast<char>(shift ? key : key - 'A' + 'a');
  if (key >= kNumpad0 && key <= kNumpad9) return static_cast<char>('0' + (key - kNumpad0));
  if (key == kNumpadDecimal) return '.';
  if (key == VK_SPACE) return ' ';
  if (shift) return 0;
  if (key >= '0' && key <= '9') return static_cast<char>(key);
  return key == kFullStop ? '.' : 0;
}

}  // namespace

int CZylDataChannelCtrl::CreatePyCode(LPCSTR text, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  const std::string_view gbk = text ? std::string_view(text) : std::string_view();
  const auto room = static_cast<std::size_t>(size - 1);
  std::size_t written = 0;
  for (std::size_t pos = 0; pos < gbk.size() && written < room;) {
    const std::size_t length = win::GbkCharLength(gbk, pos);
    const char code = length == 1 && static_cast<unsigned char>(gbk[pos]) < 0x80
                          ? gbk[pos]
                          : CodeOfCharacter(gbk.substr(pos, length));
    if (code) out[written++] = code;
    pos += length;
  }
  out[written] = '\0';
  return static_cast<int>(written);
}

CString CZylDataChannelCtrl::ChnCode_GBKtoBIG5(LPCSTR text) {
  if (!text || !*text) return CString();
  const std::string big5 = ToBig5(TraditionalTransform().Apply(FromGbk(text)));
  return CString(big5.data(), static_cast<int>(big5.size()));
}

char CZylDataChannelCtrl::GetCharFromKeyDownMessage(WPARAM key, LPARAM flags, BOOL* valid) {
  const char character = CharacterOfKey(key, flags);
  if (valid) *valid = character != 0;
  return character;
}
