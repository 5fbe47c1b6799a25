// A "Workroom!QueryList" answer from the server read into the places that accept members: never more places
// than the answer lists, and a place only where the answer lists one.
#include "dialogs/FindDepDlg.h"
#include "zylfc/QorNode.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(open_places_answer)(const std::uint8_t* data, std::size_t size) {
  CQorNode answer;
  if (!answer.LoadXML(CString(zyltest::FuzzText({data, size})))) return 0;
  const int listed = answer.SelectNodes("Workrooms/Workroom", nullptr);
  const auto places = ReadOpenPlaces(answer);
  zyltest::FuzzRequire(places.has_value() == (listed > 0), "read exactly when the answer lists places");
  if (places) zyltest::FuzzRequire(static_cast<int>(places->size()) <= listed, "no more places than listed");
  return 0;
}
