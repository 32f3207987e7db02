// PLACEHOLDER. The appearance components and the weapon holder as the player
// objects use them: the body component built from the equipment, the
// transform components of a buff shape and a worn fashion, the switch of the
// current component, and the weapon model in the hand or in the sheath. Each
// operation keeps its name and does what an empty look does: nothing waits
// to be built, no model changes, the weapon holder holds the item id only.
#pragma once

#include <cstdint>

#include "GameObjectBase.h"

struct CHAR_DATA;

// PLACEHOLDER: the operations every component offers its owner.
class CPlaceholderComponent : public IComponent {
public:
    explicit CPlaceholderComponent(uint32_t type) : m_nType(type) {}
    uint32_t GetComponentType() override { return m_nType; }
    virtual void Attach(CGameObjectBase* owner) { m_pOwner = owner; }
    virtual int32_t Build() { return 1; }
    virtual int32_t Refresh() { return 1; }
    virtual void NotifyOwnerChanged()
    {
        if (m_pOwner)
            m_pOwner->OnComponentChanged(m_nType);
    }
    virtual void NotifyOwnerReady() {}

protected:
    uint32_t m_nType;
    CGameObjectBase* m_pOwner = nullptr;
};

// PLACEHOLDER: the character model built from the equipment (type 1).
class CPlayerComponent : public CPlaceholderComponent {
public:
    CPlayerComponent() : CPlaceholderComponent(1) {}
    // True while no part waits to be built.
    virtual bool IsBuildComplete() { return true; }
    virtual void OnCharParamChanged(const CHAR_DATA& before, const CHAR_DATA& after, int32_t oldValue,
                                    int32_t newValue, int32_t field)
    {
        (void)before, (void)after, (void)oldValue, (void)newValue, (void)field;
    }
};

// PLACEHOLDER: the model a buff or a fashion item turns its owner into
// (type 4; the owner may store 5).
class CTransformComponent : public CPlaceholderComponent {
public:
    CTransformComponent() : CPlaceholderComponent(4) {}
    void SetComponentType(uint32_t type) { m_nType = type; }
    // The Attachment record the owner wants shown; 0 for none.
    void SetModelId(uint32_t modelId) { m_nModelId = modelId; }
    uint32_t GetModelId() const { return m_nModelId; }

private:
    uint32_t m_nModelId = 0;
};

// PLACEHOLDER: makes 'next' the owner's current component: the switch
// notices go to the owner around the old component's release and the new
// one's readiness. Nothing happens while there is no current component.
inline CGameObjectBase* SwitchComponent(CGameObjectBase* owner, IComponent*& current, IComponent* next)
{
    if (!current)
        return owner;
    const uint32_t oldType = current->GetComponentType();
    const uint32_t newType = next ? next->GetComponentType() : 0;
    if (owner)
        owner->OnBodyComponentSwitching(oldType, newType);
    if (auto* old = dynamic_cast<CPlaceholderComponent*>(current))
        old->NotifyOwnerChanged();
    current = next;
    if (auto* ready = dynamic_cast<CPlaceholderComponent*>(next))
        ready->NotifyOwnerReady();
    if (owner)
        owner->OnBodyComponentSwitched(oldType, newType);
    return owner;
}

// PLACEHOLDER: the weapon model attached to a player.
class CPlayerWeapon {
public:
    virtual ~CPlayerWeapon() = default;
    void Attach(CGameObjectBase* owner) { m_pOwner = owner; }
    // The weapon item's hand type; 0 without a weapon.
    int32_t GetHandType() { return 0; }
    int32_t SetWeapon(uint32_t itemId)
    {
        m_nWeapon = itemId;
        m_bDrawn = false;
        return 1;
    }
    int32_t ClearWeapon()
    {
        const int32_t had = m_nWeapon ? 1 : 0;
        m_nWeapon = 0;
        return had;
    }
    int32_t SetDrawn(bool drawn)
    {
        if (!m_nWeapon)
            return 0;
        m_bDrawn = drawn;
        return 1;
    }
    void Update() {}
    void RefreshAttachments() {}

    uint32_t GetWeapon() const { return m_nWeapon; }
    bool IsDrawn() const { return m_bDrawn; }

private:
    CGameObjectBase* m_pOwner = nullptr;
    uint32_t m_nWeapon = 0;
    bool m_bDrawn = false;
};
