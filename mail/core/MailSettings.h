// The mail module's settings, read from section [Mail] of the messaging configuration file
// "<client home>\zylconfig\qqconfig\config.ini" (the file that also holds the test service addresses).
#pragma once

#include "win/cstring.h"

namespace postwick {

// The service word of the mail token (key "TokenWord"): shared with the mail service, so it is a secret that
// is never logged or shown.  Empty when the setting is missing; the service then refuses the login.
CString MailTokenWord();

// The suffix of the mail store's password (key "PasswordSuffix"), "@qzv.$kw" when the setting is missing.
CString MailPasswordSuffix();

// How long the send and history dialogs wait for the answer to one packet (key "SendAnswerSeconds"), in seconds of the
// platform clock: 60 when the setting is missing or not positive.
unsigned MailSendAnswerSeconds();

// The configuration file the settings are read from (a Windows path under the client home).
CString MailSettingsFile();

}  // namespace postwick
