// PLACEHOLDER. The simpler game objects the object manager creates and
// registers: dropped items, horses and the GUI model objects.
// Each has its engine class, its object kind and the operations the manager
// calls; their own behaviour (effects, animators, components, movement) is
// not built yet, so those operations do nothing.
#pragma once

#include <cstdint>

#include "ActiveModel.h"
#include "Attachment.h"
#include "GameObjectBase.h"
#include "Trump.h"

struct CHAR_DATA;

// A dropped item lying in the world.
class CItem : public CGameObjectBase {
public:
    // PLACEHOLDER: refreshes the item's effect and drops it onto the ground.
    virtual void PlaceOnGround() {}
};

// The mount under a rider; CServerPlayerHorse and COtherPlayerHorse are
// built as this class.
class CHorse : public CGameObjectBase {
public:
    uint32_t GetObjectKind() override { return kObjectKindMount; }
    // PLACEHOLDER: plays the mount's special effect.
    virtual void OnMountEffect() {}
};

// The copy of a character that windows show.
class CGuiPlayer : public CGameObjectBase {
public:
    uint32_t GetObjectKind() override { return kObjectKindGuiPlayer; }
    void SetViewMode(int32_t mode) { m_nViewMode = mode; }
    int32_t GetViewMode() const { return m_nViewMode; }
    // PLACEHOLDER: dresses the model from its character record.
    virtual void RefreshAppearance() {}
    // PLACEHOLDER: reacts to a changed field of the shown record.
    virtual void OnCharDataChanged(const CHAR_DATA& before, const CHAR_DATA& after, uint32_t firstWord)
    {
        (void)before, (void)after, (void)firstWord;
    }

private:
    int32_t m_nViewMode = 0;
};

// The copy of an NPC that windows show; partners as CGuiNpcPartner, built
// as this class.
class CGuiNpc : public CGameObjectBase {
public:
    uint32_t GetObjectKind() override { return kObjectKindGuiNpc; }
};
