// Deferred world-object creation. While a world loads, the decoration
// objects of the map (props, special effects, sound objects) are only
// recorded: each creation request is copied into an entry and the engine is
// told not to make the object. Once the player is in the world, the entries
// are sorted into a quadtree over the ground plane and, every frame, the
// objects of the nearest entries inside the client's view box and in front of
// the camera are made, up to a budget per kind. Objects that leave the view
// remove themselves after a grace time and are made again when they come
// back.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "EngineTypes.h"
#include "ltserverobj.h"

// The kinds of deferred objects.
enum EDeferredKind : uint32_t {
    kDeferredProp = 1,
    kDeferredSpecialFx = 2,
    kDeferredSound = 3,
};

struct DeferredCreateEntry;

// What an object made by the manager answers: it is given its entry (and
// loses it, with null, when the manager lets its entries go first).
class IDeferredCreated {
public:
    virtual void SetDeferredEntry(DeferredCreateEntry* entry) = 0;

protected:
    ~IDeferredCreated() = default;
};

// The creation record and its property list as an entry keeps them: the
// record's fields with only its non-empty names, and each property's value
// as the engine gave it.
class CStoredCreateRecord {
public:
    void Store(const ObjectCreateStruct& record);
    // Fills 'record' (and the entries its property list points at, which
    // must live as long as the record is used).
    void Restore(ObjectCreateStruct& record, std::vector<GenericPropEntry>& properties) const;
    void SetPosition(const LTVector& position) { m_Pos = position; }
    void SetRotation(const LTRotation& rotation) { m_Rotation = rotation; }

private:
    struct Name {
        uint16_t m_Slot; // 0 file name, 1-32 skins, 33-42 render styles, 43 object name
        std::string m_Text;
    };
    struct Property {
        const char* m_pName; // interned
        int32_t m_Type;
        std::string m_Text;
        LTVector m_Vec;
        LTVector m_Color;
        LTRotation m_Rotation;
        int32_t m_Long;
        float m_Float;
        bool m_Bool;
    };

    uint16_t m_ObjectType = 0;
    uint16_t m_ContainerCode = 0;
    uint32_t m_Flags = 0;
    uint32_t m_Flags2 = 0;
    uint8_t m_RenderGroup = 0;
    uint32_t m_UserData = 0;
    LTVector m_Scale{1.0f, 1.0f, 1.0f};
    LTVector m_Pos;
    LTRotation m_Rotation;
    std::vector<Name> m_Names;
    std::vector<Property> m_Properties;
};

struct DeferredCreateEntry {
    static constexpr int32_t kDefaultCullDistance = 8000;

    // A new entry from the creation record of the object being created (its
    // "Pos", "Rotation" and "CullDistance" properties are read now).
    void Init(const ObjectCreateStruct& record, uint32_t kind);

    CStoredCreateRecord m_Record;
    LTVector m_Pos;
    uint8_t m_bCreated = 0;
    uint8_t m_bInRange = 0;
    int32_t m_Distance = 0;
    int32_t m_CullDistance = kDefaultCullDistance; // 0: no limit
    uint8_t m_bNeedsPlacement = 1;
    float m_Radius = 0.0f;
    uint32_t m_Kind = 0;
    uint32_t m_LastInRangeTime = 0;
    // The object made for the entry (emptied by the engine when it goes).
    LTObjRef m_hObject;
};

class CDeferredCreateMgr {
public:
    // Kinds by index 0 (props), 1 (special effects), 2 (sounds).
    static constexpr int kKinds = 3;
    // A node with more entries than this is split.
    static constexpr size_t kLeafEntries = 10;
    // Entries out of view are kept this long before their objects go.
    static constexpr uint32_t kGraceMs = 5000;

    static CDeferredCreateMgr* GetInstance();
    static void DestroyInstance();

    CDeferredCreateMgr();
    ~CDeferredCreateMgr();
    CDeferredCreateMgr(const CDeferredCreateMgr&) = delete;
    CDeferredCreateMgr& operator=(const CDeferredCreateMgr&) = delete;

    // Whether another object of the kind may be recorded or made ("PropCount"
    // and "SpecialFXCount" cap props and special effects when above 0).
    bool CanAdd(uint32_t kind) const;
    bool IsCollecting() const { return !m_bStarted; }
    // Records an entry from the creation record of the object being created
    // (DeferredCreateEntry::Init). The entry stays where it is until Clear.
    DeferredCreateEntry* AddEntry(const ObjectCreateStruct& record, uint32_t kind);

    // Level 0: budgets 20 props, 20 special effects, 5 sounds; 1: 40, 40,
    // 10; any other: 50, 50, 15.
    void SetDetailLevel(uint32_t level);
    void SetViewRotation(const LTRotation& rotation) { m_ViewRotation = rotation; }
    void SetViewPosition(const LTVector& position) { m_ViewPosition = position; }
    // The world is entered: the entries go into the tree.
    void Build();
    void Update();
    // Every entry goes (objects still alive lose theirs); collecting again.
    void Clear();

    uint32_t GetDetailLevel() const { return m_DetailLevel; }
    const LTVector& GetViewPosition() const { return m_ViewPosition; }
    const LTRotation& GetViewRotation() const { return m_ViewRotation; }
    const int32_t* GetBudgets() const { return m_Budgets; }
    size_t GetEntryCount() const { return m_Entries.size(); }
    // In the order added.
    const DeferredCreateEntry* GetEntry(size_t index) const { return m_Entries[index]; }
    DeferredCreateEntry* GetEntry(size_t index) { return m_Entries[index]; }
    uint32_t GetPropCount() const { return m_PropCount; }
    uint32_t GetSpecialFxCount() const { return m_SpecialFxCount; }
    // The entries in range of a kind after the last update.
    const std::vector<DeferredCreateEntry*>& GetInRange(int kindIndex) const { return m_InRange[kindIndex]; }
    // The property names entries share.
    const char* InternName(std::string_view name);

    // A node of the tree over the ground plane: its corners (x, z), the
    // entries of its part (not owned), and four children once split.
    struct Node {
        float m_MinX = 0.0f, m_MinZ = 0.0f, m_MaxX = 0.0f, m_MaxZ = 0.0f;
        std::vector<DeferredCreateEntry*> m_Entries;
        std::unique_ptr<Node> m_pChildren[4];
        uint8_t m_bHasChildren = 0;
        uint8_t m_bVisible = 0;
        int32_t m_State = 0; // 0 outside the view box, 1 inside, 2 partly inside
    };
    const Node& GetRoot() const { return *m_pRoot; }

private:
    void Split(Node& node, int depth);
    void Classify(Node& node);
    bool PassesView(DeferredCreateEntry& entry) const;
    bool PassesDistance(DeferredCreateEntry& entry) const;
    void JoinInRange(DeferredCreateEntry* entry);
    void CreateObjectFor(DeferredCreateEntry& entry);

    bool m_bStarted = false;
    uint32_t m_DetailLevel = 3;
    LTVector m_ViewPosition;
    LTRotation m_ViewRotation;
    LTVector m_Facing;
    LTVector m_PlayerPosition;
    std::unique_ptr<Node> m_pRoot;
    LTVector m_ViewMin, m_ViewMax;
    // The entries live side by side in blocks of kEntriesPerBlock: every
    // update reads the position and cull distance of each one in view, and
    // entries apart from each other on the heap (between their stored
    // records' texts) make that walk miss the cache ever more as a map grows.
    // A block is never moved; the objects made keep pointers to their entries.
    static constexpr size_t kEntriesPerBlock = 256;
    std::vector<std::unique_ptr<DeferredCreateEntry[]>> m_Blocks;
    std::vector<DeferredCreateEntry*> m_Entries;
    std::vector<DeferredCreateEntry*> m_InRange[kKinds];
    int32_t m_Counters[kKinds] = {};
    int32_t m_Budgets[kKinds] = {50, 50, 15};
    uint32_t m_PropCount = 0;
    uint32_t m_SpecialFxCount = 0;
    std::set<std::string, std::less<>> m_Names;
    // Scratch for making an object: the record and its property list.
    std::unique_ptr<ObjectCreateStruct> m_pScratchRecord;
    std::vector<GenericPropEntry> m_ScratchProperties;
};
