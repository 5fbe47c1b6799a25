// The codes other modules call the messaging module by ("Murmelo", CZylQorQQResource::ResourceData).  Every
// call runs under the display lock and leaves it before returning, except 0x30002031, 0x30002033 and
// 0x30002034: their dialogs and the profile request run without it, so the network's threads deliver
// meanwhile, and they take it only to read or change the session.  Texts are GBK.
//
// | code       | wParam                          | lParam                     | buffer        | out        | result |
// |------------|---------------------------------|----------------------------|---------------|------------|--------|
// | 0x30002030 | recipient text or null          | second text or null        | -             | -          | 1      |
// | 0x30002031 | 1 face picker, 2 custom-face    | -                          | receives the  | -          | 1      |
// |            | picker, 3 save the own profile  |                            | own face path |            |        |
// | 0x30002033 | CString* recipients, or null    | -                          | -             | -          | 1      |
// | 0x30002034 | -                               | -                          | -             | -          | 1      |
// | 0x30003036 | -                               | -                          | -             | -          | 1      |
// | 0x30003040 | -                               | -                          | -             | FRIEND_INFO| rows   |
// | 0x30003041 | peer net address, or null       | command for an empty text  | text or null  | -          | 1      |
// | 0x30003042 | 1 hidden, 2 online, other: keep | -                          | -             | -          | 1      |
// | 0x30003049 | -                               | non-zero show, 0 hide      | -             | -          | 1      |
// | 0x30003050 | -                               | -                          | -             | GROUP_INFO | rows   |
// | 0x30003054 | -                               | -                          | -             | -          | 1 / 0  |
// | 0x30003056 | option bit 0-129                | non-zero set, 0 clear      | -             | -          | 1      |
// | 0x30003057 | user id, or null                | type (text) / command      | text or null  | -          | 1      |
//
// 0x30002030 opens the mail module's compose form for the two texts.  0x30002031 copies the path of the own
// face picture (the default picture when the file is missing) into the buffer, cut to a positive length
// (no positive length: nothing is copied).  0x30002033 opens the local user picker; 0x30002034 the personal
// settings; 0x30003036 activates the forum view.  0x30003040 and 0x30003050 hand out a copy of the contact
// or group table that stays valid until the same code is asked again (count 0 and null for an empty table).
// 0x30003041 and 0x30003057 send a non-empty text as a system message (type 31, or of type lParam) to the
// peer, and the command lParam (value 0) for an empty or missing text; nothing without a net address.
// 0x30003042 switches the connection: the panel queues the outer-system login and restarts its notice timer.
// 0x30003049 shows or hides the status window.  0x30003054 queues the query of the root information
// category's children, answered to the panel; 0 when there is no root category or no panel.  0x30003056 sets
// or clears an option bit; bit 130 and above are refused.  Unknown codes do nothing and answer 1.
#pragma once

namespace murmelo {

constexpr int kDataCompose = 0x30002030;
constexpr int kDataOwnFace = 0x30002031;
constexpr int kDataPickRecipients = 0x30002033;
constexpr int kDataPersonalSettings = 0x30002034;
constexpr int kDataActivateForum = 0x30003036;
constexpr int kDataContactTable = 0x30003040;
constexpr int kDataSendToAddress = 0x30003041;
constexpr int kDataSwitchConnection = 0x30003042;
constexpr int kDataShowStatusWindow = 0x30003049;
constexpr int kDataGroupTable = 0x30003050;
constexpr int kDataRootCategories = 0x30003054;
constexpr int kDataOptionBit = 0x30003056;
constexpr int kDataSendToUser = 0x30003057;

// wParam of kDataOwnFace.
constexpr int kOwnFacePicker = 1;
constexpr int kOwnFaceCustomPicker = 2;
constexpr int kOwnFaceSaveProfile = 3;

// wParam of kDataSwitchConnection.
constexpr int kSwitchHidden = 1;
constexpr int kSwitchOnline = 2;

}  // namespace murmelo
