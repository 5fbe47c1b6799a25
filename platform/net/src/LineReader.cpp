/*
 * Reads lines and raw bytes from a socket through a ring buffer. The readers take from the ring
 * and call LineReaderFill only when it is empty, so lines and blocks can be read in turn without
 * losing bytes in between. The read and write positions are equal both when the ring is empty and
 * when it is full; bytesAvailable tells the two apart.
 */
#include "net/LineReader.h"

#include <algorithm>
#include <vector>

namespace {

// Copies count bytes out of the ring at the read position, wrapping, and counts them off.
void TakeFromRing(LineReader& reader, char* destination, std::size_t count) {
  const std::size_t size = reader.buffer.size();
  for (std::size_t done = 0; done < count;) {
    const std::size_t chunk = std::min(count - done, size - reader.readPosition);
    std::copy_n(reader.buffer.begin() + static_cast<std::ptrdiff_t>(reader.readPosition), chunk, destination + done);
    done += chunk;
    reader.readPosition = (reader.readPosition + chunk) % size;
  }
  reader.bytesAvailable -= count;
}

void PutIntoRing(LineReader& reader, const char* source, std::size_t count) {
  const std::size_t size = reader.buffer.size();
  for (std::size_t done = 0; done < count;) {
    const std::size_t chunk = std::min(count - done, size - reader.writePosition);
    std::copy_n(source + done, chunk, reader.buffer.begin() + static_cast<std::ptrdiff_t>(reader.writePosition));
    done += chunk;
    reader.writePosition = (reader.writePosition + chunk) % size;
  }
  reader.bytesAvailable += count;
}

}  // namespace

std::unique_ptr<LineReader> LineReaderCreate(SOCKET socket, std::size_t bufferSize) {
  // A ring of size zero would make the wrapping divide by zero.
  if (socket == INVALID_SOCKET || bufferSize == 0) return nullptr;
  return std::make_unique<LineReader>(socket, bufferSize);
}

int LineReaderFill(LineReader& reader, DWORD timeout) {
  const std::size_t room = reader.buffer.size() - reader.bytesAvailable;
  // A full ring gives 0, just as a closed connection does, so the callers look at bytesAvailable
  // first.
  if (room == 0) return 0;
  // The free room may wrap round the end of the ring, while SockRecv needs one unbroken block.
  std::vector<char> scratch(room);
  const int received = SockRecv(reader.socket, scratch, timeout);
  if (received > 0) PutIntoRing(reader, scratch.data(), static_cast<std::size_t>(received));
  return received;
}

int LineReaderGetByte(LineReader& reader, DWORD timeout) {
  if (reader.bytesAvailable == 0 && LineReaderFill(reader, timeout) <= 0) return kLineReaderNoByte;
  char byte = 0;
  TakeFromRing(reader, &byte, 1);
  return static_cast<unsigned char>(byte);
}

int SockReadLine(LineReader& reader, std::string& line, std::size_t capacity, int& lineState, DWORD timeout) {
  line.clear();
  lineState = kLinePartial;
  // One place of the capacity is held back, and a capacity of 0 would wrap in the loop's limit.
  if (capacity < 2) return 0;
  while (line.size() < capacity - 1) {
    const int byte = LineReaderGetByte(reader, timeout);
    if (byte == kLineReaderNoByte) {
      lineState = kLineFailed;
      return -1;
    }
    if (byte == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lineState = kLineComplete;
      return 0;
    }
    // With a capacity of 5, "abcdef\n" comes as "abcd", still partial, and the next call gives
    // "ef", complete.
    line.push_back(static_cast<char>(byte));
  }
  return 0;
}

int LineReaderRead(LineReader& reader, std::span<char> destination, DWORD timeout) {
  if (reader.bytesAvailable == 0 && LineReaderFill(reader, timeout) <= 0) return 0;
  const std::size_t count = std::min(reader.bytesAvailable, destination.size());
  TakeFromRing(reader, destination.data(), count);
  return static_cast<int>(count);
}

SOCKET LineReaderFree(std::unique_ptr<LineReader> reader, bool close) {
  if (!reader) return INVALID_SOCKET;
  // The handle is copied before the reader goes. Bytes still in the ring are lost with it.
  const SOCKET socket = reader->socket;
  reader.reset();
  if (!close) return socket;
  SockClose(socket, false);
  return INVALID_SOCKET;
}
