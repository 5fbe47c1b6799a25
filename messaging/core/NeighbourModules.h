// The other modules the messaging module asks through the resource-data channel, by their registered names,
// and the codes it asks them.  None of their answers is used.
#pragma once

#include "win/types.h"

namespace murmelo {

// The mail module.
inline constexpr char kMailModule[] = "Postwick";
constexpr int kMailShowNewMail = 0x30002030;  // wParam the job: 1 show and switch receiving, 2 mailbox state
constexpr int kMailRefresh = 0x30002031;      // folders, contact and group tables again
constexpr int kMailCompose = 0x30002039;      // wParam, lParam CString* of the recipients and a second text
// kMailShowNewMail's jobs.
constexpr WPARAM kMailJobActivate = 1;
constexpr WPARAM kMailJobMailboxState = 2;

// The marquee module.
inline constexpr char kMarqueeModule[] = "Tickerra";
constexpr int kMarqueeShowGroups = 0x30003044;
constexpr int kMarqueePublishResult = 0x30003045;
constexpr int kMarqueeMessage = 0x30003047;

// The information module.
inline constexpr char kInformationModule[] = "RiriZir";
constexpr int kInformationNotice = 0x30003053;
constexpr int kInformationSortAnswer = 0x30003055;
constexpr int kInformationRefresh = 0x30003058;

// Both the marquee and the information module start fetching their offline messages on this code.
constexpr int kStartOfflineFetch = 0x30003051;

// The personal workbench module, told of a task message.
inline constexpr char kWorkbenchModule[] = "VERaraduvidi";
constexpr int kWorkbenchTask = 0x30003001;

}  // namespace murmelo
