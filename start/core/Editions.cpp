/*
 * Holds the edition table and searches it in order, first match wins; the spans and row pointers
 * it hands out point into the table and do not outlive a SetEditionTable call.
 */
#include "core/Editions.h"

#include <algorithm>

namespace dawnpad {
namespace {

std::vector<EditionRow>& Table() {
  static std::vector<EditionRow> rows;
  return rows;
}

}  // namespace

std::span<const EditionRow> EditionTable() { return Table(); }

void SetEditionTable(std::vector<EditionRow> rows) { Table() = std::move(rows); }

const EditionRow* FindEditionRow(std::string_view upperOemName, int hostEditionId) {
  const auto matches = [&](const EditionRow& row) {
    // Without the two guards, an installation with no OEM name or with edition id 0 would match
    // rows that leave those fields unset.
    return (!row.matchCode.empty() && row.matchCode == upperOemName) ||
           (row.editionId != 0 && row.editionId == hostEditionId);
  };
  const auto found = std::find_if(Table().begin(), Table().end(), matches);
  return found == Table().end() ? nullptr : &*found;
}

const EditionRow* FindEditionRowByAppId(std::string_view appId, int oemEdition) {
  if (appId.empty()) return nullptr;
  const auto matches = [&](const EditionRow& row) {
    // An unset appIdExcludedEdition differs from every number, so such a row is never excluded.
    return row.selectedByAppId && row.variant.texts.appId == appId && row.appIdExcludedEdition != oemEdition;
  };
  const auto found = std::find_if(Table().begin(), Table().end(), matches);
  return found == Table().end() ? nullptr : &*found;
}

}  // namespace dawnpad
