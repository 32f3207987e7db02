/*
 * Runs an item lying in the scene: its attached effect, its place on the ground and the player's
 * request to take it. The effect name is found from the object id through the item's template to
 * its attachment, and is remembered so that it is not restarted needlessly. A pick-up message
 * leads to a distance check and then to a hook that receives the object id.
 */
#include "SceneItem.h"

#include <cmath>
#include <cstring>

#include "DataRecords.h"
#include "DataTemplate.h"
#include "ItemRecords.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"

CItem::~CItem()
{
    if (!m_Effect.empty())
        SendObjectFxMessage(m_Effect.c_str(), m_hObject, nullptr, 1);
}

int32_t CItem::OnObjectMessageId(uint32_t messageId, HOBJECT, IMessageReader*)
{
    switch (messageId) {
    case 104:
        return 1;
    case kMessagePickUp:
        OnPickUpRequest();
        return 1;
    default:
        return 0;
    }
}

// Returns 0 when any link in the look-up is missing, leaving the current effect alone, and 1 when
// the name has not changed.
int32_t CItem::RefreshEffect()
{
    const ItemEntry* record = g_pServerObjectMgr ? g_pServerObjectMgr->GetSceneItemData(m_nObjectId) : nullptr;
    const ItemTemplate* item =
        record && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(record->nTemplateId) : nullptr;
    const Attachment* attachment = item ? g_pDataTemplate->GetAttachment(uint32_t(item->iModelNo)) : nullptr;
    if (!attachment)
        return 0;
    // The length is bounded by the array, so a name that fills it without a terminator is still
    // read correctly.
    const std::string effect(attachment->szSpecialFx, strnlen(attachment->szSpecialFx, sizeof(attachment->szSpecialFx)));
    if (effect == m_Effect)
        return 1;
    m_Effect = effect;
    return int32_t(PlayClientFXSimple(m_Effect.c_str(), m_hObject, nullptr, 1));
}

void CItem::PlaceOnGround()
{
    RefreshEffect();
    LTVector position;
    GetPosition(position);
    MoveObjectToGroundByDims(m_hObject, position);
}

void CItem::OnPickUpRequest()
{
    CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr;
    if (!player)
        return;
    LTVector own, at;
    GetPosition(own);
    player->GetPosition(at);
    const float dx = own.x - at.x, dy = own.y - at.y, dz = own.z - at.z;
    // An item at exactly kPickUpReach can still be taken; beyond it the request is dropped
    // silently.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) > kPickUpReach)
        return;
    if (const auto request = GetPlayerSpecHooks().pRequestItemAction)
        request(m_nObjectId);
}
