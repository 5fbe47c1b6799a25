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

// Copies a GBK path, '\\' that is a character of its own becoming '/' (a second byte of a character stays).
void CopyPathWithSlashes(const char* path, std::size_t length, char* out) {
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (byte >= 0x81 && byte <= 0xFE && i + 1 < length) {
      out[i] = path[i];
      ++i;
      out[i] = path[i];
    } else {
      out[i] = path[i] == '\\' ? '/' : path[i];
    }
  }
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
  for (auto item = items.rbegin(); item != items.rend(); ++item, ++row) {
    *row = {};
    // Both texts are shorter than their row fields, so they are copied whole.
    std::memcpy(row->szTitle, item->szTitle, strnlen(item->szTitle, sizeof item->szTitle));
    std::to_chars(row->szTime, row->szTime + sizeof row->szTime - 1, item->publishTime);
    CopyPathWithSlashes(item->szPath, strnlen(item->szPath, sizeof item->szPath), row->szPath);
  }
}

}  // namespace newsmere
