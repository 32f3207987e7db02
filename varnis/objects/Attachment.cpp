/*
 * Keeps up to two glow effects, the add glow and the level glow, running on a model that hangs on
 * another object's socket. RefreshGlow looks up the fields for the socket, reads two attribute ids
 * from the owner's character data and passes each to SwitchGlow, which stops the old effect and
 * starts the new one. Each glow is remembered as an attribute id, 0 for none, and the destructor
 * uses these ids to stop what still runs. The socket index must be set before RefreshGlow, which
 * does nothing while it is -1.
 */
#include "Attachment.h"

#include <cstring>
#include <string>

#include "AppearanceTables.h"
#include "CharData.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"
#include "iltcommon.h"
#include "iltserver.h"

namespace {

constexpr const char* kAddPrefix = "fx_add_";
constexpr const char* kLevelPrefix = "fx_level_";

// The glow effect of an equipment attribute; empty without the record.
std::string GlowEffect(uint32_t attributeId)
{
    const EquipAttrTemplate* attribute =
        attributeId && g_pDataTemplate ? g_pDataTemplate->GetEquipAttrTemplate(attributeId) : nullptr;
    if (!attribute)
        return {};
    // The length is bounded by the field's size because the text may fill the field without a
    // closing zero.
    return std::string(attribute->szFxMagic, strnlen(attribute->szFxMagic, sizeof(attribute->szFxMagic)));
}

bool HasAttribute(uint32_t attributeId)
{
    return attributeId && g_pDataTemplate && g_pDataTemplate->GetEquipAttrTemplate(attributeId);
}

} // namespace

CAttachment::~CAttachment()
{
    if (HasAttribute(m_nAddGlow))
        SendSocketFxRemoveMessage(m_hObject, GlowEffect(m_nAddGlow).c_str(), kAddPrefix);
    if (HasAttribute(m_nLevelGlow))
        SendSocketFxRemoveMessage(m_hObject, GlowEffect(m_nLevelGlow).c_str(), kLevelPrefix);
}

void CAttachment::SetVisible(bool visible)
{
    // The last argument is the mask, so only the hidden bit changes and the object's other flags
    // stay as they are.
    if (g_pLTCommon)
        g_pLTCommon->SetObjectFlags(m_hObject, OFT_Flags, visible ? 0 : kFlagHidden, kFlagHidden);
    CGameObjectBase::SetVisible(visible);
}

int32_t CAttachment::OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message)
{
    CGameObjectBase::OnObjectMessageId(messageId, sender, message);
    HATTACHMENT link = nullptr;
    // The base class's result is dropped: the answer is 1 only when this object is attached to the
    // sender.
    return g_pLTServer && g_pLTServer->FindAttachment(sender, m_hObject, &link) == LT_OK ? 1 : 0;
}

void CAttachment::RefreshGlow()
{
    const GlowFields* fields = m_nSocketIndex == -1 ? nullptr : FindGlowFields(m_nSocketIndex);
    if (!fields || !g_pServerObjectMgr)
        return;
    const uint64_t ownerId = GetOwnerId();
    const CHAR_DATA* data = nullptr;
    // For a GUI player, the character data held under the shown character's own id comes first;
    // the GUI copy serves only when there is none.
    if (const CHAR_DATA* shown = g_pServerObjectMgr->GetGuiPlayerCharData(ownerId)) {
        data = g_pServerObjectMgr->GetCharData(shown->GetCharId());
        if (!data)
            data = shown;
    } else {
        data = g_pServerObjectMgr->GetCharData(ownerId);
    }
    if (!data)
        return;
    const uint32_t add = data->GetWordAt(fields->nAddField);
    const uint32_t level = data->GetWordAt(fields->nLevelField);
    // The level glow follows the data down to 0, which stops it, while a 0 in the add field leaves
    // the current add glow running. SwitchGlow compares old and new ids, so each member is updated
    // only after the call.
    SwitchGlow(m_nLevelGlow, level, kLevelPrefix);
    m_nLevelGlow = level;
    if (add) {
        SwitchGlow(m_nAddGlow, add, kAddPrefix);
        m_nAddGlow = add;
    }
}

void CAttachment::SetAddGlow(uint32_t attributeId)
{
    if (!attributeId)
        return;
    SwitchGlow(m_nAddGlow, attributeId, kAddPrefix);
    m_nAddGlow = attributeId;
}

void CAttachment::SwitchGlow(uint32_t oldId, uint32_t newId, const char* prefix)
{
    if (oldId == newId)
        return;
    if (HasAttribute(oldId))
        SendSocketFxRemoveMessage(m_hObject, GlowEffect(oldId).c_str(), prefix);
    // An id of 0, an unknown id or a record with an empty effect name starts nothing; the old
    // effect has already been stopped by then.
    const std::string effect = GlowEffect(newId);
    if (!effect.empty())
        SendSocketFxMessage(m_hObject, effect.c_str(), prefix);
}
