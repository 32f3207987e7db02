// The component base, the switch between an owner's components and the
// helpers every component shares (item sets, id lists, socket children).
#include "Component.h"

#include <vector>

#include "AppearanceTables.h"
#include "BuffHandlers.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "GameObjectBase.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "iltserver.h"

namespace {

constexpr uint32_t kItemTypeEquipment = 1;
constexpr int32_t kMoveStateFlying = 12;

// The game object behind an engine handle; null for none or another kind.
CGameObjectBase* GameObjectOf(HOBJECT object)
{
    // A handle whose object is no CGameObjectBase gives null through the dynamic_cast, so callers
    // test one pointer for every kind of failure.
    return object && g_pLTServer ? dynamic_cast<CGameObjectBase*>(g_pLTServer->HandleToObject(object)) : nullptr;
}

} // namespace

void TComponentBase::Attach(CGameObjectBase* owner)
{
    m_pOwner = owner;
    if (owner)
        m_hOwner = owner->GetHandle();
}

void TComponentBase::NotifyOwnerReady()
{
    if (m_pOwner)
        m_pOwner->OnComponentReady(GetComponentType());
}

void TComponentBase::NotifyOwnerChanged()
{
    if (m_pOwner)
        m_pOwner->OnComponentChanged(GetComponentType());
}

// Works on the owner's own field through the reference, so the order of the steps decides which
// component a callback finds there.
CGameObjectBase* SwitchComponent(CGameObjectBase* owner, IComponent*& current, IComponent* next)
{
    if (!current || !owner)
        return owner;
    // Both types are read up front, because current is overwritten before the closing notice needs
    // the old one. A null next counts as type 0.
    const uint32_t oldType = current->GetComponentType();
    const uint32_t newType = next ? next->GetComponentType() : 0;
    owner->OnBodyComponentSwitching(oldType, newType);
    current->NotifyOwnerChanged();
    // The field changes after the old component has let go and before the new one announces
    // itself, so each finds itself current during its own call.
    current = next;
    if (next)
        next->NotifyOwnerReady();
    owner->OnBodyComponentSwitched(oldType, newType);
    return owner;
}

bool GetOwnerRenderStyleOverride(CGameObjectBase* owner, std::string& style0, std::string& style1)
{
    // A null owner, a missing handler and a handler of another family all end as null here and
    // answer false.
    auto* handler = dynamic_cast<CBaseBuffHandler*>(owner ? owner->GetBuffHandler() : nullptr);
    return handler && handler->GetRenderStyleOverride(style0, style1);
}

CGameObjectBase* ApplyBuffRenderStyles(TComponentBase* component)
{
    CGameObjectBase* owner = component ? component->GetOwner() : nullptr;
    std::string style0;
    std::string style1;
    // The owner needs no test of its own: a null owner has already made the lookup answer false.
    if (GetOwnerRenderStyleOverride(owner, style0, style1))
        owner->SetRenderStyles(style0.c_str(), style1.c_str());
    return owner;
}

const ComponentSet* GetItemComponentSet(uint32_t itemId, bool female)
{
    if (!g_pDataTemplate)
        return nullptr;
    const ItemTemplate* item = g_pDataTemplate->GetItemTemplate(itemId);
    if (!item)
        return nullptr;
    // With iAttachId 10 and iReuseA 11, a type 1 item gives a female wearer set 11 and a male
    // wearer set 10; an item of another type gives both set 10.
    const int32_t setId = female && item->nItemType == kItemTypeEquipment ? item->iReuseA : item->iAttachId;
    return g_pDataTemplate->GetComponentSet(uint32_t(setId));
}

// The set is added to and not cleared, so a caller that wants only this list must empty it first.
// Repeated ids collapse into one.
void ParseIdList(const char* text, std::set<uint32_t>& ids)
{
    std::vector<int32_t> values;
    SplitIds(text, ";", values);
    for (int32_t value : values)
        if (value != 0)
            ids.insert(uint32_t(value));
}

HOBJECT DetachObjectAtSocket(HOBJECT parent, const char* socket)
{
    if (!g_pLTServer || !parent || !socket)
        return nullptr;
    HOBJECT child = g_pLTServer->GetAttachmentObject(parent, socket);
    HATTACHMENT link = nullptr;
    if (child && g_pLTServer->FindAttachment(parent, child, &link) == LT_OK && link)
        g_pLTServer->RemoveAttachment(link);
    // The child is handed back even if no link was found, so a non-null answer means that an
    // object was at the socket, not that a link was removed.
    return child;
}

void RemoveObjectAtSocket(HOBJECT parent, const char* socket)
{
    HOBJECT child = DetachObjectAtSocket(parent, socket);
    CGameObjectBase* object = GameObjectOf(child);
    // The manager removes by object id, so a child that is no game object is only unlinked.
    if (object && g_pServerObjectMgr)
        g_pServerObjectMgr->RemoveAttachment(object->GetObjectId());
}

bool LinkAtSocket(HOBJECT parent, HOBJECT child, const char* socket)
{
    if (!g_pLTServer || !parent || !child)
        return false;
    const LTVector offset(0.0f, 0.0f, 0.0f);
    const LTRotation rotation(0.0f, 0.0f, 0.0f, 1.0f);
    HATTACHMENT link = nullptr;
    return g_pLTServer->CreateAttachment(parent, child, socket, &offset, &rotation, &link) == LT_OK;
}

bool IsOwnerFlying(CGameObjectBase* owner)
{
    if (!owner)
        return false;
    const uint32_t kind = owner->GetObjectKind();
    // This test must stay ahead of the static_cast below, which does not check that the owner
    // really is a CPlayer.
    if (kind != kObjectKindPlayer && kind != kObjectKindServerPlayer)
        return false;
    // A rider's state is its mount's.
    CGameObjectBase* mover = static_cast<CPlayer*>(owner)->GetMountOrSelf();
    return mover && mover->GetMoveState()->m_State == kMoveStateFlying;
}

bool AttachChild(CGameObjectBase* owner, HOBJECT handle, std::set<uint32_t>& children, uint32_t attachmentId)
{
    // An id already in the set counts as success, so repeated calls make no second child.
    if (children.count(attachmentId))
        return true;
    const Attachment* record = g_pDataTemplate ? g_pDataTemplate->GetAttachment(attachmentId) : nullptr;
    if (!record || !owner || !g_pServerObjectMgr)
        return false;
    CGameObjectBase* child =
        g_pServerObjectMgr->AddAttachmentFromModel(NewLocalObjectId(), owner->GetObjectId(), *record);
    if (!child)
        return false;
    // The id enters the set only after the link holds, so a child that failed to hang is not
    // recorded as attached. The temporary string lives until the call returns, which keeps its
    // c_str valid.
    if (!LinkAtSocket(handle, child->GetHandle(), RecordText(record->szSocket).c_str())) {
        g_pServerObjectMgr->RemoveAttachment(child->GetObjectId());
        return false;
    }
    children.insert(attachmentId);
    return true;
}

bool DetachChild(HOBJECT handle, std::set<uint32_t>& children, uint32_t attachmentId, bool erase)
{
    if (!children.count(attachmentId))
        return false;
    const Attachment* record = g_pDataTemplate ? g_pDataTemplate->GetAttachment(attachmentId) : nullptr;
    // The socket is known only from the record, so without one nothing is removed and the id stays
    // in the set.
    if (!record)
        return false;
    RemoveObjectAtSocket(handle, RecordText(record->szSocket).c_str());
    // With erase false the set is left alone, so a caller can detach while iterating over it; the
    // ids then stay until the caller drops them.
    if (erase)
        children.erase(attachmentId);
    return true;
}
