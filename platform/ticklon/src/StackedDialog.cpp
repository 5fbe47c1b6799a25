/*
 * A dialog that shows one of several pages at the place of a placeholder control. Pages are first
 * registered by id; the page object itself is made by CreatePage when SetPage first asks for it. A
 * page that is unknown, can't be made or can't be shown leaves the active page as it was.
 */
#include "ticklon/StackedDialog.h"

#include <algorithm>

TStackedDialog::TStackedDialog(UINT placeholderId, UINT templateId, CWnd* parent)
    : CZylDialog(templateId, parent), m_placeholderId(placeholderId) {}

TStackedDialog::~TStackedDialog() = default;

BOOL TStackedDialog::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  m_host.Place(this, m_placeholderId);
  return result;
}

TStackedPageHelper& TStackedDialog::AddPage(UINT pageId) {
  if (TStackedPageHelper* known = GetPage(pageId)) return *known;
  // Entries are held by pointer, so references handed out earlier survive the growth of the
  // vector.
  return *m_entries.emplace_back(std::make_unique<TStackedPageHelper>(pageId));
}

TStackedPageHelper* TStackedDialog::GetPage(UINT pageId) {
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [pageId](const auto& entry) { return entry->GetPageId() == pageId; });
  return found == m_entries.end() ? nullptr : found->get();
}

bool TStackedDialog::MakePageObject(TStackedPageHelper& entry) {
  if (entry.m_page) return true;
  entry.m_page.reset(CreatePage(entry.m_pageId));
  if (!entry.m_page) return false;
  m_host.AddPage(entry.m_page.get());
  return true;
}

BOOL TStackedDialog::SetPage(UINT pageId) {
  TStackedPageHelper* entry = GetPage(pageId);
  if (!entry || !MakePageObject(*entry)) return FALSE;
  if (pageId == m_activePageId) return TRUE;
  if (!m_host.ShowPage(m_host.GetPageIndex(entry->m_page.get()))) return FALSE;
  const UINT previous = m_activePageId;
  m_activePageId = pageId;
  // The new id is already active when the hooks run; a previous id of 0 means there is no page to
  // notify.
  if (previous) OnPageChanged(previous, FALSE);
  OnPageChanged(pageId, TRUE);
  return TRUE;
}
