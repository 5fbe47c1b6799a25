/*
 * Converts a service between the server's answer, the dialog's fields and the request body.
 * ServiceFieldsOf puts the returned password into the caller's StoredPassword instead of the
 * fields, which is what later lets PasswordToSend tell an untouched password from a typed one. On
 * OK the order is CheckService, PasswordToSend, then AddServiceElements with the password chosen.
 */
#include "services/ServiceFields.h"

#include <charconv>
#include <cstring>

#include "core/WorkroomRequest.h"
#include "zylfc/QorNode.h"

namespace atelion {
namespace {

// Reads the leading number only: "80" and "80x" both give 80, while an empty, non-numeric or
// overflowing text leaves 0.
int IntegerOf(const CString& text) {
  int value = 0;
  std::from_chars(text.GetString(), text.GetString() + text.GetLength(), value);
  return value;
}

bool IsBlank(CString text) { return text.Trim().IsEmpty(); }

}  // namespace

void StoredPassword::Set(const CString& password) {
  // The old password is overwritten before it is replaced. Passing the reference that Get returns
  // would therefore store an empty text.
  Wipe();
  m_password = password;
}

void StoredPassword::Wipe() {
  const int length = m_password.GetLength();
  // Unlike a plain memset, explicit_bzero is not removed by the optimizer as a store nobody reads.
  if (length > 0) explicit_bzero(m_password.GetBuffer(), static_cast<std::size_t>(length));
  m_password.ReleaseBuffer(0);
}

ServiceFields ServiceFieldsOf(const CQorNode& service, StoredPassword& stored) {
  ServiceFields fields;
  fields.serviceId = service.GetValue("ServiceID");
  fields.name = service.GetValue("Name");
  fields.type = service.GetValue("Type");
  fields.level = IntegerOf(service.GetValue("Level"));
  fields.ip = service.GetValue("IP");
  fields.port = IntegerOf(service.GetValue("Port"));
  // Derived, not read: true exactly when the answer carries a non-empty SetInfoSortID.
  fields.needSaveSet = !service.GetValue("SetInfoSortID").IsEmpty();
  fields.limitGroupId = service.GetValue("LimitGroupID");
  fields.reserved = service.GetValue("Reserved");
  fields.replyToClient = IsFlagTrue(service.GetValue("ReplyToClient"));
  fields.isStaticIp = IsFlagTrue(service.GetValue("IsStaticIP"));
  stored.Set(service.GetValue("Password"));
  return fields;
}

std::optional<ServiceFault> CheckService(const ServiceFields& fields, bool addMode) {
  if (addMode && IsBlank(fields.serviceId)) return ServiceFault{"请输入服务代码", kServiceIdBox};
  if (IsBlank(fields.name)) return ServiceFault{"请输入名称！", kServiceNameBox};
  if (IsBlank(fields.type)) return ServiceFault{"请输入服务类型！", kServiceTypeBox};
  // A port is required only with an address: a blank address passes with port 0.
  if (!IsBlank(fields.ip) && fields.port == 0) return ServiceFault{"请输入有效的端口！", kServicePortBox};
  if (fields.password != fields.confirm) return ServiceFault{"密码与确认密码不符！", kServicePasswordBox};
  return std::nullopt;
}

const CString& PasswordToSend(const ServiceFields& fields, bool addMode, const StoredPassword& stored) {
  // With "p" stored, two empty boxes in modify mode send "p" and "q" typed twice sends "q". Empty
  // boxes mean "keep", so a modification cannot clear a stored password; in add mode they send an
  // empty one.
  const bool unchanged = !addMode && fields.password.IsEmpty() && fields.confirm.IsEmpty();
  return unchanged ? stored.Get() : fields.password;
}

void AddServiceElements(CQorNode& service, const ServiceFields& fields, const CString& password,
                        const CString& workroomId) {
  service.AddNode("ServiceID", fields.serviceId);
  service.AddNode("Name", fields.name);
  service.AddNode("Type", fields.type);
  service.AddNode("IP", fields.ip);
  service.AddNode("Port", fields.port);
  service.AddNode("ReplyToClient", FlagText(fields.replyToClient));
  service.AddNode("NeedSaveSet", FlagText(fields.needSaveSet));
  service.AddNode("LimitGroupID", fields.limitGroupId);
  service.AddNode("Password", password);
  service.AddNode("Level", fields.level);
  service.AddNode("Reserved", fields.reserved);
  service.AddNode("WorkroomID", workroomId);
  service.AddNode("IsStaticIP", FlagText(fields.isStaticIp));
}

}  // namespace atelion
