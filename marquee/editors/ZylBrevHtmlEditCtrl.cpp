/*
 * Makes the HTML editor creatable from its runtime class, without behaviour of its own.
 */
#include "editors/ZylBrevHtmlEditCtrl.h"

IMPLEMENT_DYNCREATE(CZylBrevHtmlEditCtrl, CTicklonHtmlEditViewCtrl)
