// The messaging library's record files: the quick replies ("QReply.Qik"), the recent contacts ("QUList.Qik")
// and the option store's two files.  All share one layout, little-endian:
//
//   offset  size  field
//   0       4     the file kind's magic ("QRPL", "QUSL", "KOPT", "KARP")
//   4       4     version: 1
//   8       4     record count
//   12            the records, one after another, up to the end of the file
//
// A record is a fixed sequence of fields: a number is 4 bytes, a text a 4-byte byte count and its GBK bytes
// (no NUL).  Each kind bounds its record count, its texts and so its file size; a writer refuses what its
// reader would refuse, and a reader takes a file whole or not at all: another kind or version, a count or
// length beyond the bounds or beyond the bytes there, or bytes after the last record make the file damaged.
// Files are written under a temporary name and put in place in one step, so a failed save keeps the old file.
#pragma once

enum class QikFileResult {
  Ok,
  Missing,      // no such file: nothing was stored yet
  Damaged,      // not a readable record file of its kind; nothing was read
  ReadFailed,   // the file is there but could not be read
  WriteFailed,  // the file or its folder could not be written; the old file, if any, is unchanged
  TooLarge,     // more records or longer texts than the kind takes; nothing was written
  NoFolder,     // the option store has no folder yet (KivDB_setDir)
};
