/*
 * Reads the whole file and gives its bytes to OpenTable; failures before that go through Fail,
 * which drops a table opened earlier.
 */
#include "zylfcex/ZylBDHBase.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "win/path.h"

int CZylBDHBase::OpenBDH(LPCSTR path, int mode) {
  if (!path || mode != 0) return Fail("no path, or a mode other than 0");
  const std::optional<std::string> bytes = win::ReadWholeFile(win::MapPath(path));
  if (!bytes) return Fail(std::string("the file can't be read: ") + std::strerror(errno));
  return OpenTable(*bytes) ? 1 : 0;
}
