// Tables in the table reader's format (zylfcex/ZylFoxBase.h), for tests and fixtures.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zylfcex {

struct BdhField {
  std::string name;
  int width;
};

// The table of these fields and records; each record gives one text per field, padded with spaces to the
// field's width (a longer text is cut).
inline std::string BdhTableText(const std::vector<BdhField>& fields,
                                const std::vector<std::vector<std::string>>& records) {
  std::string table = "ZYLBDH\n";
  for (const BdhField& field : fields) table += field.name + " " + std::to_string(field.width) + "\n";
  table += "\n";
  for (const std::vector<std::string>& record : records) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      std::string text = i < record.size() ? record[i] : "";
      text.resize(static_cast<std::size_t>(fields[i].width), ' ');
      table += text;
    }
    table += "\n";
  }
  return table;
}

}  // namespace zylfcex
