/*
 * Carries a dialog's position values between the dialog and the stored profile as comma-ended
 * text. At login Restore fills the list through Load and then lets the dialog load its position;
 * Store works the other way round, with Save writing what the dialog pushed. The display setting
 * found by Load is the key for the next Save, which uses it up.
 */
#include "UIStateHolder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Datalayer.h"
#include "HUDDialog.h"
#include "InlMsg.h"
#include "GameOptionStore.h"
#include "SystemSetting.h"
#include "UserProfile.h"

namespace {

std::vector<CUIStateHolder*>& Holders()
{
    static std::vector<CUIStateHolder*> holders;
    return holders;
}

} // namespace

CUIStateHolder::CUIStateHolder(CHUDDialog* dialog) : m_pDialog(dialog)
{
    if (Datalayer* datalayer = Datalayer::GetInstance())
        datalayer->Register(INLMSG_S2C_PLAYER_LOGIN, NewDatalayerCallback(this, &CUIStateHolder::OnPlayerLogin));
    Holders().push_back(this);
}

CUIStateHolder::~CUIStateHolder()
{
    if (Datalayer* datalayer = Datalayer::GetInstance())
        datalayer->Unregister(INLMSG_S2C_PLAYER_LOGIN, this);
    // StoreAllUIStates calls through these pointers, so a deleted holder must not stay in the
    // list.
    std::vector<CUIStateHolder*>& holders = Holders();
    holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
}

void CUIStateHolder::Load(const char* name)
{
    UserProfile* profile = g_pSystemSetting;
    if (!profile)
        return;
    // Reset first, so that a missing "PPI" setting also turns the next Save into a no-op.
    m_nPPI = -1;
    int ppi = -1;
    if (!profile->GetSetting("PPI", ppi))
        return;
    m_nPPI = ppi;
    std::string value;
    g_ShowGuideStore.GetUIState(m_nPPI, name, value);
    // Every part a comma ends is a state; text after the last comma is not.
    size_t start = 0;
    // "10,20,30" gives "10" and "20"; an empty part such as the one in "10,,20," is kept and pops
    // as 0.
    for (size_t comma = value.find(','); comma != std::string::npos; comma = value.find(',', start)) {
        m_States.push_back(value.substr(start, comma - start));
        start = comma + 1;
    }
}

void CUIStateHolder::Save(const char* name)
{
    if (m_nPPI == -1)
        return;
    const int32_t ppi = m_nPPI;
    // A second Save without a Load in between writes nothing.
    m_nPPI = -1;
    std::string value;
    for (const std::string& state : m_States)
        value += state + ",";
    g_ShowGuideStore.SetUIState(ppi, name, value);
}

void CUIStateHolder::PushState(int32_t value)
{
    // The longest value, "-2147483648", takes 12 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    m_States.push_back(text);
}

bool CUIStateHolder::PopState(int32_t& value)
{
    if (m_States.empty())
        return false;
    value = std::atoi(m_States.front().c_str());
    m_States.pop_front();
    return true;
}

uint32_t CUIStateHolder::OnPlayerLogin(uint32_t eventId, IMessageReader* reader)
{
    (void)reader;
    if (eventId != INLMSG_S2C_PLAYER_LOGIN)
        return 0;
    Restore();
    return 1;
}

void CUIStateHolder::Restore()
{
    if (!m_pDialog)
        return;
    // Load appends, so states left from an earlier login would come out first.
    m_States.clear();
    Load(m_pDialog->GetWindowName().c_str());
    m_pDialog->LoadPosition();
}

void CUIStateHolder::Store()
{
    if (!m_pDialog)
        return;
    // Values the dialog never popped would otherwise be saved ahead of the new ones.
    m_States.clear();
    m_pDialog->SavePosition();
    Save(m_pDialog->GetWindowName().c_str());
}

void StoreAllUIStates()
{
    for (CUIStateHolder* holder : Holders())
        holder->Store();
}
