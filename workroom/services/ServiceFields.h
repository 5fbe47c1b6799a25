// A workroom service as its dialog edits it: the fields read from "Service!Query", the checks of OK in their
// order, the password sent back and the body of "Service!Insert" / "Service!Modify".
//
// The password the server returns is a secret the dialog only carries back: it is never shown, logged or
// written, and StoredPassword wipes it when it goes.
#pragma once

#include <optional>

#include "win/cstring.h"

class CQorNode;

namespace atelion {

// Boxes of the service dialog a failed check puts the focus on.
constexpr int kServiceIdBox = 11006;
constexpr int kServiceNameBox = 1006;
constexpr int kServiceTypeBox = 4016;
constexpr int kServicePortBox = 11002;
constexpr int kServicePasswordBox = 1003;

struct ServiceFields {
  CString serviceId;
  CString name;
  CString type;
  CString ip;
  int port = 0;
  bool replyToClient = false;
  bool needSaveSet = false;  // the service has a settings category; never changed by the user
  CString limitGroupId;
  CString password;  // typed
  CString confirm;   // typed
  int level = 0;
  CString reserved;
  bool isStaticIp = false;
};

// The password "Service!Query" returned, wiped from memory when replaced or destroyed.
class StoredPassword {
 public:
  StoredPassword() = default;
  ~StoredPassword() { Wipe(); }
  StoredPassword(const StoredPassword&) = delete;
  StoredPassword& operator=(const StoredPassword&) = delete;

  void Set(const CString& password);
  const CString& Get() const { return m_password; }
  void Wipe();

 private:
  CString m_password;
};

// The fields of an answer's "Service" element (the typed passwords empty) and its password into stored.
ServiceFields ServiceFieldsOf(const CQorNode& service, StoredPassword& stored);

struct ServiceFault {
  LPCSTR text;
  int box;
};
// The first failing check of OK, in order: the code (add mode only), the name, the type, a port for an
// address, the confirmation of the password.  Texts are trimmed as they are checked.
std::optional<ServiceFault> CheckService(const ServiceFields& fields, bool addMode);

// The typed password, or in modify mode with both boxes empty the stored one.
const CString& PasswordToSend(const ServiceFields& fields, bool addMode, const StoredPassword& stored);

// The "Service" element of an insertion or modification, in the server's order.
void AddServiceElements(CQorNode& service, const ServiceFields& fields, const CString& password,
                        const CString& workroomId);

}  // namespace atelion
