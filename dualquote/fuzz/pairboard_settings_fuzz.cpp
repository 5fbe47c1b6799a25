// The settings file "Pairboard.Set" as the list reads it (the input without its check word, which is appended):
// whatever the file holds, the settings come out as the 12 columns once each with their own fields and titles,
// widths within the list's range, and a sort column and direction the list knows.
#include <cstring>
#include <string>

#include "core/PairSettings.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylSelectList.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(pairboard_settings)(const std::uint8_t* data, std::size_t size) {
  constexpr char kFile[] = "C:\\Pairboard.Set";
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const DWORD check = CZylDataChannelCtrl::CalCRC(bytes.data(), static_cast<int>(bytes.size()));
  bytes.append(reinterpret_cast<const char*>(&check), sizeof check);
  zyltest::WriteFuzzFile(kFile, bytes);
  CZylDataChannelCtrl owner;
  pairboard::PairSettings settings;
  settings.Register(owner);
  owner.SetSaveDataFileName(kFile, "设置文件");
  owner.ReadRegistSaveData();
  settings.Repair();

  zyltest::FuzzRequire(settings.sortColumn >= 0 && settings.sortColumn < pairboard::kPairColumnCount,
                       "a known sort column");
  zyltest::FuzzRequire(settings.sortDirection >= -1 && settings.sortDirection <= 1, "a known direction");
  bool seen[pairboard::kPairColumnCount] = {};
  for (const ZylLISTCTRL_HEAD& head : settings.heads) {
    zyltest::FuzzRequire(head.bColumn < pairboard::kPairColumnCount && !seen[head.bColumn], "each column once");
    seen[head.bColumn] = true;
    const ZylLISTCTRL_HEAD own = pairboard::DefaultHead(head.bColumn);
    zyltest::FuzzRequire(head.nKind == own.nKind && head.nOffset == own.nOffset && head.nSize == own.nSize &&
                             std::strcmp(head.szTitle, own.szTitle) == 0,
                         "a column reads its own field under its own title");
    zyltest::FuzzRequire(head.nWidth >= 0 && head.nWidth <= kZylListMaxColumnWidth, "a width within range");
  }
  return 0;
}
