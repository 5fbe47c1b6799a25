/*
 * Records beeps in a list under a mutex instead of playing them. MessageBeep and Beep add entries
 * in call order, and callers can copy or clear the list.
 */
#include "win/sound.h"

#include <mutex>
#include <utility>

namespace {

constexpr DWORD kLowestTone = 37;
constexpr DWORD kHighestTone = 32767;

struct Sounds {
  std::mutex mutex;
  std::vector<win::SoundRecord> played;
};

Sounds& TheSounds() {
  static Sounds sounds;
  return sounds;
}

void Play(win::SoundRecord sound) {
  Sounds& sounds = TheSounds();
  std::lock_guard lock(sounds.mutex);
  sounds.played.push_back(sound);
}

}  // namespace

BOOL MessageBeep(UINT uType) {
  Play({win::SoundRecord::Kind::MessageBeep, uType, 0, 0});
  return TRUE;
}

BOOL Beep(DWORD dwFreq, DWORD dwDuration) {
  // Both limits are themselves allowed: 37 is recorded, while 36 returns FALSE and leaves no
  // entry.
  if (dwFreq < kLowestTone || dwFreq > kHighestTone) return FALSE;
  Play({win::SoundRecord::Kind::Tone, 0, dwFreq, dwDuration});
  return TRUE;
}

std::vector<win::SoundRecord> win::RecordedSounds() {
  Sounds& sounds = TheSounds();
  std::lock_guard lock(sounds.mutex);
  return sounds.played;
}

void win::ClearSounds() {
  Sounds& sounds = TheSounds();
  std::lock_guard lock(sounds.mutex);
  sounds.played.clear();
}
