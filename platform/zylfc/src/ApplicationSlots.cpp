// The application slots of the workbench (zylfc/ZylAppStudioView.h): strings, integers and information values
// the start module publishes and every module reads back, and the start picture it asks the host to show.

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "CallerTexts.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/gdi_picture.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylResource.h"

namespace zylfc {
namespace {

// The start picture asked for, with the picture it named as it was loaded then.
struct KeptStartPicture {
  StartPicture arguments;
  win::Picture source;
};

// The mutex guards each member below. A text value in information points into the string of the
// same code in informationTexts, so the two maps have to be changed together under one lock.
struct Slots {
  std::mutex mutex;
  std::map<int, int> ints;
  std::map<int, std::string> strings;
  std::map<int, LPARAM> information;
  std::map<int, std::string> informationTexts;  // the copies the text values point to
  std::optional<KeptStartPicture> startPicture;
};

Slots& TheSlots() {
  static Slots* slots = new Slots;  // reached from module libraries unloading at any time
  return *slots;
}

// Codes whose LPARAM is read as a C string and copied; for other codes the number is kept as it
// came.
bool IsTextInformation(int code) {
  return code == kInformationLoginBitmapFile || code == kInformationMessageBitmapFile || code == kInformationTrayText;
}

bool IsBitmapFileInformation(int code) {
  return code == kInformationLoginBitmapFile || code == kInformationMessageBitmapFile;
}

// The numbered bitmap of the module whose resources are in use (the caller's resource scope).
std::optional<win::Picture> ResourcePicture(int resourceId) {
  // The range check comes before the cast to WORD, which would cut 0x10001 down to 1 and ask for a
  // different bitmap.
  if (resourceId < 0 || resourceId > 0xFFFF) return std::nullopt;
  const HBITMAP bitmap = LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(static_cast<WORD>(resourceId)));
  if (!bitmap) return std::nullopt;
  std::optional<win::Picture> picture = win::PictureOfBitmap(bitmap);
  DeleteObject(bitmap);
  return picture;
}

std::optional<win::Picture> NamedPicture(int resourceId, LPCSTR path) {
  // -1 alone selects the path; with another id the path is ignored, even when the resource can't
  // be loaded.
  if (resourceId != -1) return ResourcePicture(resourceId);
  if (!path || !*path) return std::nullopt;
  return win::ReadPictureFile(path);
}

// The source stretched to the target's size, with the text drawn on it.
win::Picture Compose(const KeptStartPicture& kept) {
  const StartPicture& arguments = kept.arguments;
  const HDC sourceDc = CreateCompatibleDC(nullptr);
  const HBITMAP sourceBitmap = CreateBitmapFromPicture(kept.source);
  const HGDIOBJ oldSource = SelectObject(sourceDc, sourceBitmap);
  const HDC targetDc = CreateCompatibleDC(nullptr);
  // Made compatible with sourceDc only after the source bitmap is selected there: a new memory DC
  // holds a 1x1 monochrome bitmap, and a target made from that would have no colours.
  const HBITMAP targetBitmap = CreateCompatibleBitmap(sourceDc, arguments.size.cx, arguments.size.cy);
  const HGDIOBJ oldTarget = SelectObject(targetDc, targetBitmap);
  StretchBlt(targetDc, 0, 0, arguments.size.cx, arguments.size.cy, sourceDc, 0, 0, kept.source.Width(),
             kept.source.Height(), SRCCOPY);
  SetBkMode(targetDc, TRANSPARENT);
  SetTextColor(targetDc, arguments.textColour);
  TextOutA(targetDc, arguments.textAt.x, arguments.textAt.y, arguments.trayText.c_str(),
           static_cast<int>(arguments.trayText.size()));
  win::Picture composed = win::PictureOfDC(targetDc).value_or(win::Picture());
  // A bitmap can't be deleted while it is selected into a DC, so the old one goes back first; the
  // picture has been read from targetDc before this.
  SelectObject(targetDc, oldTarget);
  DeleteObject(targetBitmap);
  DeleteDC(targetDc);
  SelectObject(sourceDc, oldSource);
  DeleteObject(sourceBitmap);
  DeleteDC(sourceDc);
  return composed;
}

}  // namespace

void SetApplicationInt(int slot, int value) { CZylAppStudioView::SetApplicationInt(slot, value); }

void SetApplicationString(int slot, std::string_view text) {
  // The copy supplies the terminating zero a string_view may lack; text after a zero byte inside
  // it is not stored.
  const std::string copy(text);
  CZylAppStudioView::SetApplicationString(slot, copy.c_str());
}

// Also frees the text copies, so a text pointer got earlier from GetApplicationInformation must
// not be used after this.
void ResetApplicationSlots() {
  Slots& slots = TheSlots();
  std::lock_guard lock(slots.mutex);
  slots.ints.clear();
  slots.strings.clear();
  slots.information.clear();
  slots.informationTexts.clear();
  slots.startPicture.reset();
}

std::optional<StartPicture> StartPictureArguments() {
  Slots& slots = TheSlots();
  std::lock_guard lock(slots.mutex);
  if (!slots.startPicture) return std::nullopt;
  return slots.startPicture->arguments;
}

std::optional<win::Picture> DrawStartPicture() {
  std::optional<KeptStartPicture> kept;
  {
    Slots& slots = TheSlots();
    std::lock_guard lock(slots.mutex);
    // Copied under the lock and composed after it is released, so drawing doesn't hold up other
    // users of the slots.
    kept = slots.startPicture;
  }
  if (!kept) return std::nullopt;
  return Compose(*kept);
}

bool WriteStartPicture(const std::string& linuxPath) {
  const std::optional<win::Picture> picture = DrawStartPicture();
  return picture && win::SavePictureAsPng(*picture, linuxPath);
}

}  // namespace zylfc

int CZylAppStudioView::GetApplicationInt(int slot) {
  zylfc::Slots& slots = zylfc::TheSlots();
  std::lock_guard lock(slots.mutex);
  const auto found = slots.ints.find(slot);
  // A slot never set reads 0, the same as one set to 0.
  return found == slots.ints.end() ? 0 : found->second;
}

int CZylAppStudioView::GetApplicationString(int slot, LPSTR buffer, int size) {
  if (!buffer || size < 1) return 0;
  std::string text;
  {
    zylfc::Slots& slots = zylfc::TheSlots();
    std::lock_guard lock(slots.mutex);
    const auto found = slots.strings.find(slot);
    if (found != slots.strings.end()) text = found->second;
  }
  zylfc::PutReplyText(buffer, size, text);
  // Measured in the buffer rather than taken from text, so the result counts what the caller got
  // when the buffer is too short for the whole text.
  return static_cast<int>(std::char_traits<char>::length(buffer));
}

BOOL CZylAppStudioView::SetApplicationString(int slot, LPCSTR text) {
  zylfc::Slots& slots = zylfc::TheSlots();
  std::lock_guard lock(slots.mutex);
  slots.strings[slot] = zylfc::Text(text);
  return TRUE;
}

BOOL CZylAppStudioView::SetApplicationInt(int slot, int value) {
  zylfc::Slots& slots = zylfc::TheSlots();
  std::lock_guard lock(slots.mutex);
  slots.ints[slot] = value;
  return TRUE;
}

int CZylAppStudioView::SetApplicationInformation(int code, LPARAM value) {
  if (zylfc::IsTextInformation(code)) {
    const std::string text = zylfc::Text(reinterpret_cast<LPCSTR>(value));
    // The file is read only to see that it loads, before the lock is taken; on failure the value
    // kept before stays.
    if (zylfc::IsBitmapFileInformation(code) && !win::ReadPictureFile(text)) return 0;
    zylfc::Slots& slots = zylfc::TheSlots();
    std::lock_guard lock(slots.mutex);
    // The pointer must be to the copy in the map, not to the local text. Map nodes don't move when
    // other codes are added, so it holds until this code is set again or the slots are reset.
    std::string& copy = slots.informationTexts[code] = text;
    slots.information[code] = reinterpret_cast<LPARAM>(copy.c_str());
    return 1;
  }
  zylfc::Slots& slots = zylfc::TheSlots();
  std::lock_guard lock(slots.mutex);
  slots.information[code] = value;
  return 1;
}

LPARAM CZylAppStudioView::GetApplicationInformation(int code) {
  zylfc::Slots& slots = zylfc::TheSlots();
  std::lock_guard lock(slots.mutex);
  const auto found = slots.information.find(code);
  return found == slots.information.end() ? 0 : found->second;
}

int CZylAppStudioView::LoadStartApplicationBitmap(int resourceId, LPCSTR path, SIZE size, LPCSTR trayText, HICON logo,
                                                  HICON icon, const int values[4], int textX, int textY,
                                                  COLORREF colour) {
  if (size.cx < 1 || size.cy < 1 || !win::IsSupportedPictureSize(size.cx, size.cy)) return 0;
  // Loaded now rather than at drawing time, since a resource id means something only in the
  // caller's resource scope. Nothing is stored until it has loaded, so a failed call leaves the
  // earlier start picture.
  std::optional<win::Picture> source = zylfc::NamedPicture(resourceId, path);
  if (!source) return 0;
  zylfc::StartPicture arguments{resourceId, zylfc::Text(path), size, zylfc::Text(trayText), logo, icon, {},
                                POINT{textX, textY}, colour};
  if (values) std::copy(values, values + 4, arguments.values);
  zylfc::Slots& slots = zylfc::TheSlots();
  std::lock_guard lock(slots.mutex);
  slots.startPicture = zylfc::KeptStartPicture{std::move(arguments), std::move(*source)};
  return 1;
}
