/*
 * Describes the mail file type to the host in one RegistFileType call, which pairs the compose
 * document class with the compose view class and gives the type its id, icon and extension.
 */
#include "core/ZFtMail.h"

#include "compose/ZudMail.h"
#include "compose/ZylMailEditView.h"

namespace {

constexpr int kMailTypeId = 3003;
constexpr int kMailIconId = 3039;
constexpr char kMailDocumentTypeName[] = "Mail";
constexpr char kMailExtension[] = ".msl";
constexpr DWORD kMailTypeFlags = 0x80000001;
constexpr int kMailTypeNumber = 2;

}  // namespace

IMPLEMENT_DYNCREATE(CZFtMail, CZylRegistZylFileType)

int CZFtMail::OnRegistZylFileType() {
  RegistFileType(RUNTIME_CLASS(CZud_Mail), kMailTypeId, kMailIconId, nullptr, kMailExtension, kMailDocumentTypeName, "",
                 RUNTIME_CLASS(CZylMailEditView), nullptr, kMailTypeFlags, 0, kMailTypeNumber, "", 0);
  return 1;
}
