// The page and the bundle of one picture send, written where no other send writes.
//
// A picture message goes as a bundle ("QQSendall.qtemp") of its page ("QQSendtemp.htm") and its pictures; the
// receiver knows the bundle and the page by those names.  Two sends of one user to one peer at once (two copies
// of the program, a conversation and the screen send) would share files of those names in the peer's folder,
// and one could send or delete the other's, so each send writes them in a folder of its own, made with a fresh
// name inside the peer's folder (mode 0700) and removed with them when the send is done.
#pragma once

#include "win/cstring.h"

namespace murmelo {

class PictureSendFiles {
 public:
  // folder: the peer's folder, a Windows path ending with a backslash.
  explicit PictureSendFiles(const CString& folder);
  ~PictureSendFiles();
  PictureSendFiles(const PictureSendFiles&) = delete;
  PictureSendFiles& operator=(const PictureSendFiles&) = delete;

  // False when the send's folder could not be made: nothing may be written.
  bool Made() const { return !m_folder.IsEmpty(); }
  CString Page() const;
  CString Bundle() const;

 private:
  CString m_folder;  // the send's own, ending with a backslash; empty when not made
};

}  // namespace murmelo
