// The cursor manager.
#include "CursorMgr.h"

#include <cstring>
#include <string>

#include "DataTemplate.h"
#include "WindowHook.h"

namespace {

CCursorMgr* g_pCursorMgr = nullptr;

} // namespace

CCursorMgr* CCursorMgr::GetInstance()
{
    if (!g_pCursorMgr) {
        g_pCursorMgr = new CCursorMgr();
        // The result is ignored: if the data tables are not loaded yet, the manager exists without
        // cursors, and a later LoadCursors call has to fill them.
        g_pCursorMgr->LoadCursors(0);
    }
    return g_pCursorMgr;
}

void CCursorMgr::Destroy()
{
    delete g_pCursorMgr;
    g_pCursorMgr = nullptr;
}

void CCursorMgr::Apply(HCURSOR cursor)
{
    ::SetCursor(cursor);
    // Windows restores the class cursor when the mouse moves over the window, so setting only the
    // current cursor would not last.
    SetClassLongPtrA(MainWindowHandle(), GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
}

bool CCursorMgr::LoadCursors(uint32_t group)
{
    m_nGroup = group;
    if (!g_pDataTemplate)
        return false;
    // A state without a record in this group keeps the cursor loaded before.
    for (int32_t state = 1; state < kCursorCount; ++state)
        if (const CursorIcon* icon = g_pDataTemplate->GetCursorIcon(group, uint32_t(state))) {
            // The path need not be terminated within its field.
            const std::string path(icon->szCursorPath, strnlen(icon->szCursorPath, sizeof(icon->szCursorPath)));
            m_Cursors[state] = LoadCursorFromFileA(path.c_str());
        }
    m_hDefault = m_Cursors[1] ? m_Cursors[1] : LoadCursorA(nullptr, IDC_ARROW);
    SetClassLongPtrA(MainWindowHandle(), GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(m_hDefault));
    m_nCurrent = 1;
    return true;
}

void CCursorMgr::SetCursor(int32_t index)
{
    if (index == m_nCurrent || m_bLocked || index < 0 || index >= kCursorCount || !m_Cursors[index])
        return;
    Apply(m_Cursors[index]);
    m_nCurrent = index;
}

void CCursorMgr::SetDefaultCursor()
{
    if (m_nCurrent == 1 || m_bLocked)
        return;
    Apply(m_hDefault);
    m_nCurrent = 1;
}

void CCursorMgr::ShowCursor(bool show)
{
    // ::ShowCursor returns a display counter, and the cursor is visible from 0 up. Hiding moves it
    // from 0 to -1 and showing moves it back; the tests keep repeated calls from counting further.
    if (m_nShowCount == 0 && !show)
        m_nShowCount = ::ShowCursor(FALSE);
    else if (m_nShowCount == -1 && show)
        m_nShowCount = ::ShowCursor(TRUE);
    m_bShown = show;
}

void CCursorMgr::Unlock()
{
    m_bLocked = false;
    // State 1 uses m_hDefault, because m_Cursors[1] may be null with the system arrow standing in.
    if (m_nCurrent >= 0 && m_nCurrent < kCursorCount)
        Apply(m_nCurrent == 1 ? m_hDefault : m_Cursors[m_nCurrent]);
    if (m_nShowCount == -1)
        m_nShowCount = ::ShowCursor(TRUE);
    m_bShown = true;
}
