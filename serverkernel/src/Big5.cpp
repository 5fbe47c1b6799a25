// GBK to BIG5 for clients of code page 950: each character is converted on its own, simplified to
// traditional first, so that no character takes more bytes than it had.
#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

#include "AnswerText.h"
#include "win/gbk.h"

namespace keelbrin {
namespace {

class Big5Converter {
 public:
  Big5Converter() {
    UErrorCode status = U_ZERO_ERROR;
    m_toTraditional.reset(icu::Transliterator::createInstance("Hans-Hant", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) m_toTraditional.reset();
    status = U_ZERO_ERROR;
    m_toBig5 = ucnv_open("Big5", &status);
    if (U_FAILURE(status)) m_toBig5 = nullptr;
  }
  ~Big5Converter() {
    if (m_toBig5 != nullptr) ucnv_close(m_toBig5);
  }
  Big5Converter(const Big5Converter&) = delete;
  Big5Converter& operator=(const Big5Converter&) = delete;

  // One GBK character as BIG5; "?" when BIG5 has no such character or it would take more bytes.
  std::string ConvertCharacter(std::string_view gbk) {
    if (gbk.size() == 1 && static_cast<unsigned char>(gbk[0]) < 0x80) return std::string(gbk);
    if (m_toBig5 == nullptr) return "?";
    icu::UnicodeString character = icu::UnicodeString::fromUTF8(win::GbkToUtf8(gbk));
    if (m_toTraditional) m_toTraditional->transliterate(character);
    char big5[8];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(m_toBig5);
    ucnv_setFromUCallBack(m_toBig5, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    const int32_t length =
        ucnv_fromUChars(m_toBig5, big5, sizeof big5, character.getBuffer(), character.length(), &status);
    if (U_FAILURE(status) || length <= 0 || static_cast<std::size_t>(length) > gbk.size()) return "?";
    return std::string(big5, static_cast<std::size_t>(length));
  }

 private:
  std::unique_ptr<icu::Transliterator> m_toTraditional;
  UConverter* m_toBig5 = nullptr;
};

}  // namespace

void ConvertGbkToBig5(std::string& text) {
  static std::mutex lock;
  static Big5Converter converter;
  std::lock_guard guard(lock);
  std::string big5;
  big5.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = win::GbkCharLength(text, pos);
    big5 += converter.ConvertCharacter(std::string_view(text).substr(pos, length));
    pos += length;
  }
  text = std::move(big5);
}

}  // namespace keelbrin
