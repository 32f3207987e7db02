// PLACEHOLDERS that reach back into the client shell: the system settings'
// interface states, kept in the profile without the guide settings.
#include "ShellPlaceholders.h"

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
