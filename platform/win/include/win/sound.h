// Sounds: MessageBeep and Beep play nothing; each is recorded, so a test or the runner reads back what a
// program would have sounded, in order.
//
// Threads: any; the record has its own lock.
#pragma once

#include <vector>

#include "win/types.h"

// The system's sound of a message-box type (MB_OK, MB_ICONEXCLAMATION, ...; 0xFFFFFFFF the simple beep).
BOOL MessageBeep(UINT uType);
// A tone of frequency hertz for duration milliseconds; FALSE, with nothing recorded, for a frequency outside
// 37..32767 (the range the system plays).  Returns at once: the platform clock does not move.
BOOL Beep(DWORD dwFreq, DWORD dwDuration);

namespace win {

struct SoundRecord {
  enum class Kind { MessageBeep, Tone };
  Kind kind;
  UINT type;          // MessageBeep's type; 0 for a tone
  DWORD frequency;    // a tone's; 0 for MessageBeep
  DWORD durationMs;   // a tone's; 0 for MessageBeep
};

// The sounds since the last ClearSounds, in order.
std::vector<SoundRecord> RecordedSounds();
void ClearSounds();

}  // namespace win
