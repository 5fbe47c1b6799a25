#include "list/NewsIndex.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>

#include "win/path.h"

namespace newsmere {

namespace {

bool SignatureMatches(const TyrnIndexHead& head) {
  const std::string expected = IndexSignature();
  return std::memcmp(head.szSignature, expected.c_str(), expected.size() + 1) == 0;
}

bool MarksMatch(const TyrnIndexHead& head) {
  return std::equal(std::begin(head.marks), std::end(head.marks), std::begin(kIndexMarks));
}

// Turns every '\\' of a GBK path that is a character of its own into '/' (a second byte of a character stays).
void SlashesForBackslashes(char* out, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte >= 0x81 && byte <= 0xFE)
      ++i;
    else if (byte == '\\')
      out[i] = '/';
  }
}

// Fills a row field with text (shorter than the field) and zeros after it.
void FillField(char* field, std::size_t size, const char* text, std::size_t length) {
  std::memcpy(field, text, length);
  std::memset(field + length, 0, size - length);
}

}  // namespace

std::string IndexSignature() { return std::string("Zylmar新闻索引文件，") + kIndexSignaturePhrase; }

std::optional<std::vector<TyrnIndexItem>> ReadNewsIndex(std::string_view bytes) {
  TyrnIndexHead head{};
  if (bytes.size() < sizeof head) return std::nullopt;
  std::memcpy(&head, bytes.data(), sizeof head);
  if (!SignatureMatches(head) || head.count < 1 || head.count > kMaxIndexItems || !MarksMatch(head))
    return std::nullopt;
  const std::string_view records = bytes.substr(sizeof head);
  const std::size_t whole = std::min<std::size_t>(static_cast<std::size_t>(head.count),
                                                  records.size() / sizeof(TyrnIndexItem));
  std::vector<TyrnIndexItem> items(whole);
  if (whole > 0) std::memcpy(items.data(), records.data(), whole * sizeof(TyrnIndexItem));
  return items;
}

std::optional<std::vector<TyrnIndexItem>> ReadNewsIndexFile(LPCSTR localFile) {
  std::ifstream file(win::MapPath(localFile ? localFile : ""), std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes(kMaxIndexFileBytes, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return ReadNewsIndex(bytes);
}

void MakeListRows(const std::vector<TyrnIndexItem>& items, std::vector<TyrnListRow>& rows) {
  rows.resize(items.size());
  auto row = rows.begin();
  // Each byte of a row is written once: the rows take more memory than the records, so a second pass over
  // them (zeroing first) costs as much as the rest.
  for (auto item = items.rbegin(); item != items.rend(); ++item, ++row) {
    FillField(row->szTitle, sizeof row->szTitle, item->szTitle, strnlen(item->szTitle, sizeof item->szTitle));
    char time[sizeof row->szTime] = {};
    std::to_chars(time, time + sizeof time - 1, item->publishTime);
    std::memcpy(row->szTime, time, sizeof time);
    const std::size_t pathLength = strnlen(item->szPath, sizeof item->szPath);
    FillField(row->szPath, sizeof row->szPath, item->szPath, pathLength);
    SlashesForBackslashes(row->szPath, pathLength);
    std::memset(row->zero, 0, sizeof row->zero);
  }
}

}  // namespace newsmere
