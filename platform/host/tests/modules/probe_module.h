// What the probe modules answer, shared by the modules and the tests that load them.
#pragma once

// ResourceData codes of a probe's resource object.
constexpr int kProbeJournal = 1;  // copies the module's journal ("OnCreate,OnInitResource,...") into buffer
constexpr int kProbeSum = 2;      // answers wParam + lParam

// What the probe's operations answer, so the host's log shows that the calls reached the module.
constexpr int kProbeOnCreate = 11;
constexpr int kProbeOnInitResource = 12;
constexpr int kProbeOnOpenUserDocument = 13;
constexpr int kProbeOnAfterOpenUserDocument = 14;
constexpr int kProbeOnBeforeCloseUserDocument = 15;
constexpr int kProbeOnCloseUserDocument = 16;
constexpr int kProbeOnReleaseResource = 17;
constexpr int kProbeReleaseResource = 77;
constexpr int kProbeSystemMessage = 21;  // answer to the system message "探针消息"

// What the start-page probe publishes.
constexpr int kProbeSlot = 77;               // application string "探针"
constexpr int kProbeInformation = 1003;      // information value 1
constexpr int kProbeStartPicture = 2012;     // its start picture, 50 x 30, shown at 500 x 300
constexpr unsigned kProbeTrayTextColour = 0x0000FF;  // red
