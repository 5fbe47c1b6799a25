// JPEG reading through libjpeg.
//
// libjpeg reports a fatal error by calling the error manager's error_exit, which must not return: here it
// jumps back to the setjmp in ReadRows.  ReadRows keeps no object with a destructor in its own frame (the
// picture and the decoder state belong to its caller), so the jump skips nothing that needs cleaning up.
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <string>

#include "drawing/picture_pixels.h"
#include "win/gdi_picture.h"

namespace {

// Start of image, then the first marker's lead byte.
constexpr std::array<std::uint8_t, 3> kJpegSignature = {0xFF, 0xD8, 0xFF};
// A progressive file may hold any number of scans, each a pass over the whole picture; a few dozen is usual.
constexpr int kLargestScanCount = 200;

struct ErrorManager {
  jpeg_error_mgr base;  // first, so that libjpeg's pointer to it is a pointer to the whole
  std::jmp_buf failed;
  std::array<char, JMSG_LENGTH_MAX> message;
};

struct ScanLimit {
  jpeg_progress_mgr base;  // first, as above
  j_decompress_ptr info;
};

[[noreturn]] void FailDecoding(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  info->err->format_message(info, errors->message.data());
  std::longjmp(errors->failed, 1);
}

// Data that ends early fails as an error does (libjpeg would fill the missing rows with grey); other warnings
// (damaged data that still decodes) and trace messages are not printed.
void OnMessage(j_common_ptr info, int level) {
  constexpr int kWarning = -1;
  if (level == kWarning && info->err->msg_code == JWRN_JPEG_EOF) FailDecoding(info);
}

void CheckScanCount(j_common_ptr info) {
  const auto* limit = reinterpret_cast<ScanLimit*>(info->progress);
  if (limit->info->input_scan_number <= kLargestScanCount) return;
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  std::snprintf(errors->message.data(), errors->message.size(), "the JPEG file has more than %d scans",
                kLargestScanCount);
  std::longjmp(errors->failed, 1);
}

enum class Outcome { Decoded, Damaged, TooLarge };

// Decodes into picture, each row straight into the picture's words: libjpeg writes B, G, R and a filler byte,
// which is the stored word's layout once the filler is cleared.
Outcome ReadRows(jpeg_decompress_struct& info, ErrorManager& errors, std::span<const std::uint8_t> jpeg,
                 std::optional<win::Picture>& picture) {
  if (setjmp(errors.failed)) return Outcome::Damaged;
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  if (info.image_width > static_cast<JDIMENSION>(win::kMaxPictureSide) ||
      info.image_height > static_cast<JDIMENSION>(win::kMaxPictureSide) ||
      !win::IsSupportedPictureSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height)))
    return Outcome::TooLarge;
  info.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&info);
  picture.emplace(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  while (info.output_scanline < info.output_height) {
    const std::span<std::uint32_t> row = picture->Row(static_cast<int>(info.output_scanline));
    JSAMPROW samples = reinterpret_cast<JSAMPROW>(row.data());
    jpeg_read_scanlines(&info, &samples, 1);
    win::gdi::CopyWithoutFillers(row, row);
  }
  jpeg_finish_decompress(&info);
  return Outcome::Decoded;
}

}  // namespace

namespace win {

bool IsJpegData(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kJpegSignature.size() &&
         std::equal(kJpegSignature.begin(), kJpegSignature.end(), bytes.begin());
}

std::optional<Picture> DecodeJpeg(std::span<const std::uint8_t> jpeg, std::string* error) {
  if (!IsJpegData(jpeg)) {
    if (error) *error = "not a JPEG file";
    return std::nullopt;
  }
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = FailDecoding;
  errors.base.emit_message = OnMessage;
  jpeg_create_decompress(&info);
  ScanLimit limit{{}, &info};
  limit.base.progress_monitor = CheckScanCount;
  info.progress = &limit.base;

  std::optional<Picture> picture;
  const Outcome outcome = ReadRows(info, errors, jpeg, picture);
  std::string reason;
  if (outcome == Outcome::Damaged) reason = std::string("the JPEG data cannot be decoded: ") + errors.message.data();
  if (outcome == Outcome::TooLarge)
    reason = "the JPEG picture size " + std::to_string(info.image_width) + " x " + std::to_string(info.image_height) +
             " is out of range";
  jpeg_destroy_decompress(&info);
  if (outcome == Outcome::Decoded) return picture;
  if (error) *error = std::move(reason);
  return std::nullopt;
}

}  // namespace win
