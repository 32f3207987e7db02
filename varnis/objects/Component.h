// Appearance components: the objects that build the look of a game object's
// model from data records (model files, textures, visible pieces, child
// models hung on sockets, looped effects) and tear it down again. An owner
// holds one current component and switches between several; switching away
// removes everything the old component made, so it can come back later and
// rebuild from nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "ltbasedefs.h"

class CGameObjectBase;
struct ComponentSet;

// The values GetComponentType answers.
enum EComponentType : uint32_t {
    kPlayerComponent = 1,
    kNpcComponent = 2,
    kGBNpcComponent = 3,
    // A transform as constructed; its owner may mark it 5 instead.
    kTransformComponent = 4,
    kTransformComponentAlt = 5,
    kGuiPlayerComponent = 7,
    kGuiNpcComponent = 8,
};

class IComponent {
public:
    virtual ~IComponent() = default;
    virtual void Attach(CGameObjectBase* owner) = 0;
    virtual uint32_t GetComponentType() = 0;
    // One step of deferred building per call.
    virtual int32_t Build() = 0;
    virtual void NotifyOwnerReady() = 0;
    virtual void NotifyOwnerChanged() = 0;
    // Builds or rebuilds the look from the owner's current data.
    virtual void Refresh() = 0;
    virtual int32_t GetEquipType() = 0;
    virtual int32_t QueryExtra() = 0;
};

class TComponentBase : public IComponent {
public:
    void Attach(CGameObjectBase* owner) override;
    void NotifyOwnerReady() override;
    // Tells the owner; every component then tears its look down.
    void NotifyOwnerChanged() override;
    int32_t GetEquipType() override { return 0; }
    int32_t QueryExtra() override { return 0; }

    CGameObjectBase* GetOwner() const { return m_pOwner; }
    HOBJECT GetOwnerHandle() const { return m_hOwner; }

protected:
    CGameObjectBase* m_pOwner = nullptr;
    // Taken when attached.
    HOBJECT m_hOwner = nullptr;
};

class IComponentData {
public:
    explicit IComponentData(uint32_t dataType) : m_nDataType(dataType) {}
    virtual ~IComponentData() = default;
    uint32_t GetDataType() const { return m_nDataType; }

private:
    // 2 player data, 3 NPC data.
    uint32_t m_nDataType;
};

class CCommonComponentData : public IComponentData {
public:
    using IComponentData::IComponentData;

    // The player look reset clears the first value; the third is the NPC
    // data's current model id.
    uint32_t m_nValues[3] = {0, 0, 0};
    // The Attachment ids whose child objects hang on the model now.
    std::set<uint32_t> m_Children;
};

// The text of a fixed character field of a data record, which need not end
// in a zero byte.
template <size_t N>
std::string RecordText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// Makes 'next' the owner's current component: the owner hears of the switch
// before and after it, the old component lets go of its look and the new one
// announces itself. Nothing at all happens while there is no current
// component. Answers the owner.
CGameObjectBase* SwitchComponent(CGameObjectBase* owner, IComponent*& current, IComponent* next);
// Gives the owner the render styles of its newest buff that carries a pair;
// answers the owner.
CGameObjectBase* ApplyBuffRenderStyles(TComponentBase* component);
// The owner's buff render-style pair; false when it has none.
bool GetOwnerRenderStyleOverride(CGameObjectBase* owner, std::string& style0, std::string& style1);
// The component set of an item (its iAttachId; iReuseA for a female wearer
// of an item of type 1); null without the item or the set.
const ComponentSet* GetItemComponentSet(uint32_t itemId, bool female);
// Adds every nonzero id of a ";"-separated list to the set.
void ParseIdList(const char* text, std::set<uint32_t>& ids);
// Unlinks the object at the parent's socket and hands it back (the caller
// links it again elsewhere or removes it); null for none.
HOBJECT DetachObjectAtSocket(HOBJECT parent, const char* socket);
// Unlinks the object at the parent's socket and removes it from the object
// manager.
void RemoveObjectAtSocket(HOBJECT parent, const char* socket);
// Links the child at the parent's socket, in place (no offset, no turn).
bool LinkAtSocket(HOBJECT parent, HOBJECT child, const char* socket);
// Whether a player owner (kinds 1 and 3) is in the air (move state 12): its
// model is then not dropped onto the ground.
bool IsOwnerFlying(CGameObjectBase* owner);

// Hangs the child model of an Attachment record on the owner (at the record's
// socket) unless it hangs there already; false when the record, the object
// or the link is missing (a child that cannot be linked is removed at once).
bool AttachChild(CGameObjectBase* owner, HOBJECT handle, std::set<uint32_t>& children, uint32_t attachmentId);
// Takes the child of an Attachment id off and removes it; the id leaves the
// set when 'erase'. False when the id is not attached or has no record.
bool DetachChild(HOBJECT handle, std::set<uint32_t>& children, uint32_t attachmentId, bool erase);
