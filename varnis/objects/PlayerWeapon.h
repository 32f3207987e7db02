// The weapon of one player model: the weapon item's parts hang as child
// objects on the hand sockets while drawn and on the sheath sockets (upper
// arms or back, by the item's weapon slot) while sheathed; a new weapon
// replaces them, one part per Update.
#pragma once

#include <cstdint>
#include <map>

#include "DataRecords.h"
#include "ltbasedefs.h"

class CGameObjectBase;

class CPlayerWeapon {
public:
    enum : int32_t { kComponentTypes = 16 };

    CPlayerWeapon();
    // Removes every part from the hand and sheath sockets.
    ~CPlayerWeapon();
    CPlayerWeapon(const CPlayerWeapon&) = delete;
    CPlayerWeapon& operator=(const CPlayerWeapon&) = delete;

    void Attach(CGameObjectBase* owner);
    // The iHand of the weapon item (sign-extended); 0 without one.
    int32_t GetHandType();
    // Clears the old weapon and queues the parts of the new one; 0 when the
    // item has no component set (no weapon is kept then).
    int32_t SetWeapon(uint32_t itemId);
    // Takes the weapon's parts off (after moving them to the hands); 0
    // without a weapon or its set.
    int32_t ClearWeapon();
    // Moves the parts to the hands or to the sheath; 0 without a model or
    // weapon.
    int32_t SetDrawn(bool drawn);
    // Hangs the pending part of the lowest type, then sheathes.
    void Update();
    // The glow of every part the owner wears.
    void RefreshAttachments();

    uint32_t GetWeapon() const { return m_nWeaponId; }
    bool HasPendingParts() const { return !m_Pending.empty(); }

private:
    CGameObjectBase* AttachWeaponPart(const ComponentRecord& record);
    void DetachWeaponPart(const ComponentRecord& record);
    // The item's sheath slot and hand type; 0 for none.
    int32_t GetWeaponSlot();
    void Draw();
    void Sheathe();

    CGameObjectBase* m_pOwner = nullptr;
    HOBJECT m_hOwner = nullptr;
    uint32_t m_nWeaponId = 0;
    uint32_t m_ComponentIds[kComponentTypes];
    std::map<uint32_t, ComponentRecord> m_Pending;
};
