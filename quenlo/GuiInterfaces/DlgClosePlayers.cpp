#include "DlgClosePlayers.h"

#include <algorithm>

#include "InlMsg.h"
#include "KyvText.h"
#include "PlayerController.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "ShellPlaceholders.h"

namespace {

// The squared horizontal distance of the row's player from the point; false
// when the player is not in view.
bool HorizontalDistance(const ClosePlayerRow& row, const LTVector& reference, float& distance)
{
    CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetOtherPlayer(row.nValues[0]) : nullptr;
    if (!player)
        return false;
    LTVector position;
    player->GetPosition(position);
    const float dx = position.x - reference.x, dz = position.z - reference.z;
    distance = dx * dx + dz * dz;
    return true;
}

} // namespace

void DlgClosePlayers::RequestList(int32_t value)
{
    CShellRequest(INLMSG_REQ_CLOSE_PLAYER).U32(uint32_t(value)).ToServer(0);
}

bool DlgClosePlayers::IsNearer(const ClosePlayerRow& a, const ClosePlayerRow& b, const LTVector& reference)
{
    float da = 0.0f, db = 0.0f;
    const bool hasA = HorizontalDistance(a, reference, da);
    const bool hasB = HorizontalDistance(b, reference, db);
    if (!hasA || !hasB)
        return hasA && !hasB;
    return da < db;
}

void DlgClosePlayers::SortRows()
{
    const LTVector reference = CPlayerController::GetInstance()->GetPosition();
    std::stable_sort(m_Rows.begin(), m_Rows.end(), [&reference](const ClosePlayerRow& a, const ClosePlayerRow& b) {
        return IsNearer(a, b, reference);
    });
}

void DlgClosePlayers::DoMenuAction(int32_t type)
{
    if (m_nSelectedRow < 0 || size_t(m_nSelectedRow) >= m_Rows.size())
        return;
    std::string name;
    WideToMultiByte(m_Rows[size_t(m_nSelectedRow)].strName.c_str(), name, false);
    switch (type) {
    case kWhisper:
        CChatMgr::GetInstance()->SetWhisperTarget(name.c_str(), true);
        break;
    case kAddFriend:
        SendSocietyAction(1, name.c_str(), 0, "");
        break;
    case kAddBlacklist:
        SendSocietyAction(257, name.c_str(), 0, "");
        break;
    case kViewPlayer:
        RequestViewPlayer(name.c_str());
        break;
    default:
        break;
    }
}
