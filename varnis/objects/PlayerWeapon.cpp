// The weapon holder: parts of the weapon item on the hand and sheath sockets.
#include "PlayerWeapon.h"

#include <string>
#include <vector>

#include "AppearanceTables.h"
#include "Attachment.h"
#include "Component.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "GameObjectBase.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"
#include "iltmodel.h"
#include "iltserver.h"

namespace {

const char* const kRightHand = "RHand";
const char* const kLeftHand = "LHand";
// A two-part weapon of this slot and hand type carries its second part in
// the left hand and on the left upper arm.
constexpr int32_t kTwoPartSlot = 2;
constexpr int32_t kTwoPartHand = 2;
const char* const kSecondSheath = "leftupperarm";

// The sheath socket of a weapon slot; null for slots without one.
const char* SheathSocket(int32_t weaponSlot)
{
    switch (weaponSlot) {
    case 1:
        return "leftupperarm";
    case 2:
        return "rightupperarm";
    case 3:
        return "back";
    case 4:
        return "back2";
    default:
        return nullptr;
    }
}

// Other hand types, including the 0 of a missing item, keep their parts on the socket where they
// were attached.
bool MovesBetweenHandAndSheath(int32_t handType)
{
    return handType >= 1 && handType <= 4;
}

// Moves the child at one socket of the parent to another; a child that the
// new socket refuses goes back where it was.
void MoveChild(HOBJECT parent, const char* from, const char* to)
{
    HOBJECT child = DetachObjectAtSocket(parent, from);
    if (child && !LinkAtSocket(parent, child, to))
        LinkAtSocket(parent, child, from);
}

// Item 0 and an unknown item both give null, from which hand type and slot become 0 and the weapon
// stays unmoved.
const ItemTemplate* FindItem(uint32_t itemId)
{
    return itemId && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(itemId) : nullptr;
}

} // namespace

CPlayerWeapon::CPlayerWeapon()
{
    // The array has no initializer in the class. SetWeapon compares against it, so it must start
    // at 0, which stands for no part.
    for (uint32_t& id : m_ComponentIds)
        id = 0;
}

CPlayerWeapon::~CPlayerWeapon()
{
    // Both hands and the four sheaths are cleared, so it does not matter whether the weapon was
    // drawn. The second sheath of a two-part weapon is the same socket as slot 1's and needs no
    // entry.
    if (m_hOwner)
        for (const char* socket : {kLeftHand, kRightHand, SheathSocket(1), SheathSocket(2), SheathSocket(3),
                                   SheathSocket(4)})
            RemoveObjectAtSocket(m_hOwner, socket);
    m_nWeaponId = 0;
    m_Pending.clear();
}

void CPlayerWeapon::Attach(CGameObjectBase* owner)
{
    m_pOwner = owner;
    // The handle is taken once, here. An owner whose engine object is made or replaced later has
    // to be attached again.
    if (owner)
        m_hOwner = owner->GetHandle();
}

// The low byte of iHand is read as signed: 0xFF becomes -1, which lies outside 1 to 4, so such a
// weapon is not moved.
int32_t CPlayerWeapon::GetHandType()
{
    const ItemTemplate* item = FindItem(m_nWeaponId);
    return item ? int32_t(int8_t(item->iHand)) : 0;
}

int32_t CPlayerWeapon::GetWeaponSlot()
{
    const ItemTemplate* item = FindItem(m_nWeaponId);
    return item ? item->iWeaponSlot : 0;
}

// Nothing is hung here. The parts wait in m_Pending, and each Update attaches one of them to the
// model.
int32_t CPlayerWeapon::SetWeapon(uint32_t itemId)
{
    ClearWeapon();
    if (itemId == 0)
        return 1;
    const ComponentSet* set = GetItemComponentSet(itemId, m_pOwner && m_pOwner->IsFemale());
    if (!set || !g_pDataTemplate) {
        m_nWeaponId = 0;
        m_Pending.clear();
        return 0;
    }
    for (int32_t column = 0; column < kComponentTypes; ++column) {
        // A column only yields a component id; the record's own nType decides where the part is
        // filed. A record of type 5 found in column 2 lands in entry 5. Empty columns, unknown ids
        // and types of 16 or more are skipped, which keeps the array index in range.
        const uint32_t id = GetComponentSetColumn(*set, column);
        const ComponentRecord* record = id ? g_pDataTemplate->GetComponentRecord(id) : nullptr;
        if (!record || record->nType >= uint32_t(kComponentTypes))
            continue;
        // The comparison needs the old id, so it must come before the assignment below. Only types
        // that exist as objects are queued; the others just have their id noted.
        if (m_ComponentIds[record->nType] != record->nID && IsObjectComponentType(record->nType))
            m_Pending[record->nType] = *record;
        m_ComponentIds[record->nType] = record->nID;
    }
    m_nWeaponId = itemId;
    // SetDrawn does nothing without a weapon id, so the id has to be set first.
    SetDrawn(false);
    return 1;
}

// Finds the parts through the component set of the current weapon, so m_nWeaponId must stay valid
// until the loop is done. Draw needs it too, for the hand type and slot.
int32_t CPlayerWeapon::ClearWeapon()
{
    const ComponentSet* set =
        m_nWeaponId ? GetItemComponentSet(m_nWeaponId, m_pOwner && m_pOwner->IsFemale()) : nullptr;
    if (!set || !g_pDataTemplate)
        return 0;
    // The parts are taken off the hands, wherever they hang now.
    if (m_hOwner)
        Draw();
    for (int32_t column = 0; column < kComponentTypes; ++column) {
        const uint32_t id = GetComponentSetColumn(*set, column);
        const ComponentRecord* record = id ? g_pDataTemplate->GetComponentRecord(id) : nullptr;
        if (!record || record->nType >= uint32_t(kComponentTypes))
            continue;
        if (IsObjectComponentType(record->nType)) {
            // A part may still be waiting. Dropping it here keeps a later Update from hanging a
            // piece of the old weapon on the model.
            m_Pending.erase(record->nType);
            DetachWeaponPart(*record);
        }
        m_ComponentIds[record->nType] = 0;
    }
    m_nWeaponId = 0;
    return 1;
}

// Returns 1 even if nothing moved, as with a weapon that has no sheath socket or whose parts are
// already in place.
int32_t CPlayerWeapon::SetDrawn(bool drawn)
{
    if (!m_hOwner || !m_nWeaponId)
        return 0;
    if (drawn)
        Draw();
    else
        Sheathe();
    return 1;
}

// Slot 2 with hand type 2 moves the right hand's part to the right upper arm and the left hand's
// to the left one. Slot 2 with hand type 1 moves the right hand's part only.
void CPlayerWeapon::Sheathe()
{
    const int32_t hand = GetHandType();
    const int32_t slot = GetWeaponSlot();
    const char* sheath = SheathSocket(slot);
    // Without a sheath socket the weapon stays in the hand rather than
    // hanging nowhere.
    if (!MovesBetweenHandAndSheath(hand) || !sheath)
        return;
    MoveChild(m_hOwner, kRightHand, sheath);
    if (slot == kTwoPartSlot && hand == kTwoPartHand)
        MoveChild(m_hOwner, kLeftHand, kSecondSheath);
}

// The reverse of Sheathe, with the same conditions, so whatever one moves the other can bring
// back. An empty sheath socket is no error: MoveChild finds no child and leaves the hand as it is.
void CPlayerWeapon::Draw()
{
    const int32_t hand = GetHandType();
    const int32_t slot = GetWeaponSlot();
    const char* sheath = SheathSocket(slot);
    if (!MovesBetweenHandAndSheath(hand) || !sheath)
        return;
    MoveChild(m_hOwner, sheath, kRightHand);
    if (slot == kTwoPartSlot && hand == kTwoPartHand)
        MoveChild(m_hOwner, kSecondSheath, kLeftHand);
}

void CPlayerWeapon::Update()
{
    if (m_Pending.empty())
        return;
    // The record is copied because the erase below destroys the map's own. The entry goes before
    // the attempt, so a part that cannot be attached is not tried again.
    const ComponentRecord record = m_Pending.begin()->second;
    m_Pending.erase(m_Pending.begin());
    AttachWeaponPart(record);
    // The part was hung on the socket of its type and still has to go to the sheath. This also
    // puts away a weapon that was drawn in the meantime.
    SetDrawn(false);
}

void CPlayerWeapon::RefreshAttachments()
{
    std::vector<uint64_t> ids;
    if (!m_pOwner || !g_pServerObjectMgr || !g_pServerObjectMgr->FindAttachmentsOfOwner(ids, m_pOwner->GetObjectId()))
        return;
    for (uint64_t id : ids)
        if (CAttachment* part = dynamic_cast<CAttachment*>(g_pServerObjectMgr->FindAttachment(id)))
            part->RefreshGlow();
}

// Creates the part's object, links it to the model and starts its effect. Returns null if any step
// up to the link fails.
CGameObjectBase* CPlayerWeapon::AttachWeaponPart(const ComponentRecord& record)
{
    const int32_t socketIndex = TypeToSocketIndex(record.nType);
    const char* socket = SocketName(socketIndex);
    HMODELSOCKET found = INVALID_MODEL_SOCKET;
    // The socket is checked before the object is created, so a model without it costs nothing to
    // undo.
    if (!socket || !m_hOwner || !m_pOwner || !g_pLTModel || !g_pServerObjectMgr ||
        g_pLTModel->GetSocket(m_hOwner, socket, &found) != LT_OK)
        return nullptr;
    CGameObjectBase* child = g_pServerObjectMgr->AddAttachment(NewLocalObjectId(), m_pOwner->GetObjectId(), record);
    if (!child)
        return nullptr;
    CAttachment* part = dynamic_cast<CAttachment*>(child);
    if (part)
        part->SetSocketIndex(socketIndex);
    // An object that could not be linked would stay in the manager without hanging anywhere, so it
    // is removed again.
    if (!LinkAtSocket(m_hOwner, child->GetHandle(), socket)) {
        g_pServerObjectMgr->RemoveAttachment(child->GetObjectId());
        return nullptr;
    }
    // The record's szRegionTex2 text is used as the name of a client effect on the part; an empty
    // text means none.
    const std::string effect = RecordText(record.szRegionTex2);
    if (!effect.empty())
        PlayClientFXSimple(effect.c_str(), child->GetHandle(), nullptr, 1);
    if (part)
        part->RefreshGlow();
    return child;
}

// Removes whatever hangs on the socket of the part's type, without checking that it is this part.
// A sheathed part hangs elsewhere, which is why ClearWeapon draws first.
void CPlayerWeapon::DetachWeaponPart(const ComponentRecord& record)
{
    const char* socket = SocketName(TypeToSocketIndex(record.nType));
    if (!m_hOwner || !socket)
        return;
    RemoveObjectAtSocket(m_hOwner, socket);
}
