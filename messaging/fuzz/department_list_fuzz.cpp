// The department list of a received package ("addr;addr;...;NN"), which the main panel splits to pass the
// package on to the contacts it names.  The input is the list's text.
#include <cstdint>
#include <functional>
#include <vector>

#include "FuzzModule.h"
#include "session/DisplayLock.h"
#include "win/textfield.h"

namespace {

constexpr char kPackage[] = "C:\\ChatSet\\dept.kpk";

// The main panel with two contacts, whose addresses the seeds name.
CKivCtrlView& PanelWithAddressedContacts() {
  static CKivCtrlView& panel = [] {
    CKivCtrlView* made = FuzzModule().GetQQDisplay(0);
    std::vector<FRIEND_INFO> contacts(2);
    win::CopyToField(contacts[0].szUserID, "zhao");
    contacts[0].strNetAddress = "10.0.0.11:4000";
    win::CopyToField(contacts[1].szUserID, "qian");
    contacts[1].strNetAddress = "10.0.0.12:4000";
    CQQDisplayLock lock;
    made->m_contacts.Replace(contacts);
    made->RebuildUserIndex();
    return std::ref(*made);
  }();
  return panel;
}

}  // namespace

ZYL_FUZZ_TARGET(department_list)(const std::uint8_t* data, std::size_t size) {
  PanelWithAddressedContacts().SendImagesToList(kPackage, CString(zyltest::FuzzText({data, size})));
  return 0;
}
