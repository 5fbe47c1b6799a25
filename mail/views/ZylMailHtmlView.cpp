/*
 * Builds the preview's page in memory from a fixed head, the empty-body text and the closing tags,
 * and later replaces the body with a mail's content once ticklon::CleanPeerHtml has processed it.
 */
#include "views/ZylMailHtmlView.h"

#include <string>
#include <string_view>

#include "ticklon/HtmlCleaner.h"

namespace {

// The module's page "view.htm": the styles of mail bodies and mail tables, and the empty body.
constexpr std::string_view kViewPageStart =
    "<html><head><title>Kiv</title>\n"
    "<style>\n"
    "p { margin-top: 0px; margin-bottom: 0px; font-size: 9pt; }\n"
    "td { font-size: 12px; font-family: 宋体, Arial; }\n"
    ".mine { background: #e6e6fa; width: 100%; }\n"
    ".other { }\n"
    ".Jg { background-color: #FFFF00; }\n"
    ".mlth { border: 1px solid #FFFFFF; }\n"
    ".mltd { border: 1px solid #C0C0C0; }\n"
    "</style>\n"
    "</head><body>";
constexpr std::string_view kViewPageEnd = "</body></html>";

}  // namespace

IMPLEMENT_DYNCREATE(CZylMailHtmlView, CTicklonHtmlViewCtrl)

CZylMailHtmlView::CZylMailHtmlView() = default;
CZylMailHtmlView::~CZylMailHtmlView() = default;

void CZylMailHtmlView::LoadViewPage() {
  std::string page(kViewPageStart);
  page += kEmptyBody;
  page += kViewPageEnd;
  Document().LoadPage(page);
  // Comes after LoadPage, so the handler finds the page already in the document.
  OnDocumentComplete(kPageName);
}

void CZylMailHtmlView::ShowMailContent(LPCSTR html) {
  // A null html counts as empty text; SetHtmlStr receives the result, not the html passed in.
  const std::string cleaned = ticklon::CleanPeerHtml(html ? html : "", ticklon::PeerLinks::AlsoWeb);
  SetHtmlStr(cleaned.c_str());
}
