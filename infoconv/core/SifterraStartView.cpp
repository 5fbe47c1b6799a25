/*
 * Paints a fixed page: a gradient between two colours, then two red lines of text in one heavy
 * font. The constructor fetches the colours once, so a living view keeps them, while OnDraw builds
 * and deletes its font at each paint.
 */
#include "core/SifterraStartView.h"

#include "zylfc/ZylDraw.h"
#include "zylfc/ZylResource.h"

namespace {

constexpr char kTitle[] = "ZylmarQOR信息转换";
constexpr char kNotice[] = "Zylmar版权所有";
constexpr char kFontFace[] = "楷体_GB2312";
constexpr int kFontHeight = 18;
constexpr int kFontWeight = 800;
constexpr COLORREF kTextColour = RGB(225, 0, 0);
constexpr POINT kTitleAt{10, 10};
constexpr POINT kNoticeAt{100, 100};

}  // namespace

IMPLEMENT_DYNCREATE(CZylSifterra_StartView, CZylView)

CZylSifterra_StartView::CZylSifterra_StartView()
    : m_crWest(CZylResource::GetFrameColor(kZylFrameGradient, 0)),
      m_crEast(CZylResource::GetFrameColor(kZylFrameGradient, 1)) {}

CZylSifterra_StartView::~CZylSifterra_StartView() = default;

void CZylSifterra_StartView::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  CZylDraw::draw_GradientFillWE(pDC, client, 0, m_crWest, m_crEast);
  CFont font;
  font.CreateFont(kFontHeight, 0, 0, 0, kFontWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, kFontFace);
  CFont* previous = pDC->SelectObject(&font);
  // Otherwise TextOut would fill the box behind each text and cover the gradient.
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(kTextColour);
  pDC->TextOut(kTitleAt.x, kTitleAt.y, kTitle);
  pDC->TextOut(kNoticeAt.x, kNoticeAt.y, kNotice);
  // The font has to leave the device context before it is deleted.
  pDC->SelectObject(previous);
  font.DeleteObject();
}
