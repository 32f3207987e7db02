// The client interface's calls of the widget toolkit: the screen surface,
// modal loops, game input and the client objects it makes (animated images).
#include "EngineClient.h"

#include <cstring>

#include "EngineCore.h"
#include "ltserverobj.h"

// Answers the widget toolkit's calls from the engine's shared toolkit state, whose lock guards the
// refresh count, the input switch and the screen size. Callers get the one screen surface first
// and pass it back to ask for its size.
void CEngineClient::RefreshClientShell()
{
    std::lock_guard<std::mutex> guard(m_pEngine->m_Toolkit.m_Lock);
    ++m_pEngine->m_Toolkit.m_RefreshCount;
}

LTBOOL CEngineClient::IsShutdownRequested()
{
    // Asking also runs a ModalStep, so this is more than a plain read.
    return m_pEngine->ModalStep() ? LTTRUE : LTFALSE;
}

LTRESULT CEngineClient::SetGameInputEnabled(bool enabled)
{
    std::lock_guard<std::mutex> guard(m_pEngine->m_Toolkit.m_Lock);
    m_pEngine->m_Toolkit.m_bGameInput = enabled;
    return LT_OK;
}

HSURFACE CEngineClient::GetScreenSurface()
{
    return &m_pEngine->m_Toolkit.m_Screen;
}

LTRESULT CEngineClient::GetSurfaceDims(HSURFACE surface, uint32_t* width, uint32_t* height)
{
    // Comparing addresses before any access means a null or foreign handle is not dereferenced.
    if (surface != &m_pEngine->m_Toolkit.m_Screen)
        return LT_INVALIDPARAMS;
    std::lock_guard<std::mutex> guard(m_pEngine->m_Toolkit.m_Lock);
    if (width)
        *width = surface->m_Width;
    if (height)
        *height = surface->m_Height;
    return LT_OK;
}

LTRESULT CEngineClient::QueryTextureInfo(HOBJECT object, ILTTextureInfo** info)
{
    if (!info)
        return LT_INVALIDPARAMS;
    *info = m_pEngine->m_TexInterface.FindAnimation(object);
    return *info ? LT_OK : LT_NOTFOUND;
}

