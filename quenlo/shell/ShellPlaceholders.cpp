// PLACEHOLDERS that reach back into the client shell: the system settings'
// interface states, kept in the profile without the guide settings.
#include "ShellPlaceholders.h"

#include "UIStateHolder.h"
#include "UserProfile.h"

std::string CSystemSettings::GetUIState(int32_t ppi, const char* name) const
{
    std::string value;
    if (m_pProfile)
        m_pProfile->GetUIState(ppi, name, value);
    return value;
}

void CSystemSettings::SetUIState(int32_t ppi, const char* name, const std::string& value)
{
    if (!m_pProfile)
        return;
    m_pProfile->SetUIState(ppi, name, value);
    m_pProfile->Save();
}

void CHUDDialog::SavePosition()
{
    if (!m_pStore)
        return;
    m_pStore->PushState(m_nX);
    m_pStore->PushState(m_nY);
    m_pStore->PushState(m_nWidth);
    m_pStore->PushState(m_nHeight);
}

void CHUDDialog::LoadPosition()
{
    if (!m_pStore)
        return;
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (!m_pStore->PopState(x) || !m_pStore->PopState(y) || !m_pStore->PopState(width) ||
        !m_pStore->PopState(height))
        return;
    m_nX = x;
    m_nY = y;
    m_nWidth = width;
    m_nHeight = height;
}
