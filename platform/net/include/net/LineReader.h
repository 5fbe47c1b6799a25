// A ring-buffer reader on a socket that delivers single bytes, lines and blocks of data.
//
// The reader receives into its ring only as much as the ring has room for, so the bytes that follow a header
// stay buffered for the block reads that come after it.  One reader per socket, used by one thread at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "net/Socket.h"

struct LineReader {
  LineReader(SOCKET socket, std::size_t bufferSize) : socket(socket), buffer(bufferSize, '\0') {}

  SOCKET socket;
  std::vector<char> buffer;
  std::size_t bytesAvailable = 0;  // unread bytes in the ring
  std::size_t readPosition = 0;    // both positions wrap to 0 at the buffer's size
  std::size_t writePosition = 0;
};

// LineReaderGetByte's result when no byte could be had.
constexpr int kLineReaderNoByte = 256;

// SockReadLine's line state.
constexpr int kLineComplete = 0;
constexpr int kLinePartial = 1;
constexpr int kLineFailed = -1;

// A reader with a zero-filled ring of bufferSize bytes on the socket; null for INVALID_SOCKET or a size of 0.
std::unique_ptr<LineReader> LineReaderCreate(SOCKET socket, std::size_t bufferSize);

// Receives once (SockRecv), at most the room left in the ring; the count added, 0 when the peer has closed, or
// -1.
int LineReaderFill(LineReader& reader, DWORD timeout);

// The next byte (0-255), filling once when the ring is empty; kLineReaderNoByte when that fill brings nothing.
int LineReaderGetByte(LineReader& reader, DWORD timeout);

// Reads one line into `line` (replacing its content).  A line feed ends a line and is dropped, together with a
// carriage return right before it; lineState is then kLineComplete.  When capacity - 1 bytes are stored before
// the line ends, they are delivered with kLinePartial and the rest of the line comes with the next call.  A
// capacity below 2 delivers nothing.  0, or -1 with kLineFailed when the socket failed or closed first.
int SockReadLine(LineReader& reader, std::string& line, std::size_t capacity, int& lineState, DWORD timeout);

// Delivers up to destination.size() bytes, filling once when the ring is empty; the count, 0 on failure or
// when the peer has closed.
int LineReaderRead(LineReader& reader, std::span<char> destination, DWORD timeout);

// Releases the reader.  close: closes the socket gracefully and returns INVALID_SOCKET; otherwise returns the
// socket untouched.
SOCKET LineReaderFree(std::unique_ptr<LineReader> reader, bool close);
