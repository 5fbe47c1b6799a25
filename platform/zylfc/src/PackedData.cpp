// CompressData and DecompressData: zlib streams with their check word, sized by the caller's buffers.
#include <zlib.h>

#include <cstring>

#include "zylfc/ZylDataChannelCtrl.h"

namespace {

constexpr int kFailed = -1;

// A length and its buffer make sense together: not negative, and a buffer wherever there are bytes.
bool IsBuffer(const void* data, int length) { return length >= 0 && (data || length == 0); }

}  // namespace

int CZylDataChannelCtrl::CompressData(const void* src, int srcLength, void* dst, int dstLength) {
  if (!IsBuffer(src, srcLength) || !IsBuffer(dst, dstLength)) return kFailed;
  uLongf packedLength = static_cast<uLongf>(dstLength);
  // compress2 stops with Z_BUF_ERROR rather than write past dstLength.
  if (compress2(static_cast<Bytef*>(dst), &packedLength, static_cast<const Bytef*>(src),
                static_cast<uLong>(srcLength), Z_DEFAULT_COMPRESSION) != Z_OK)
    return kFailed;
  return static_cast<int>(packedLength);
}

int CZylDataChannelCtrl::DecompressData(const void* src, int srcLength, void* dst, int dstLength) {
  if (!IsBuffer(src, srcLength) || !IsBuffer(dst, dstLength)) return kFailed;
  uLongf expandedLength = static_cast<uLongf>(dstLength);
  uLong packedLength = static_cast<uLong>(srcLength);
  // uncompress2 writes at most dstLength bytes: a stream that expands further ends in Z_BUF_ERROR, one cut
  // short or damaged in Z_DATA_ERROR.  It reports how much of src the stream took.
  const int result = uncompress2(static_cast<Bytef*>(dst), &expandedLength, static_cast<const Bytef*>(src),
                                 &packedLength);
  const bool whole = result == Z_OK && expandedLength == static_cast<uLongf>(dstLength) &&
                     packedLength == static_cast<uLong>(srcLength);
  if (whole) return dstLength;
  if (dstLength > 0) std::memset(dst, 0, static_cast<std::size_t>(dstLength));
  return kFailed;
}
