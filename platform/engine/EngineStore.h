// The engine's stores: strings, objects and the console. Each keeps its own
// lock, since worker threads may create messages (and so read strings and
// objects) while the main thread runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "KyvEngine.h"
#include "ltbasedefs.h"
#include "ltobjreflink.h"

struct LTStringHandle {
    std::string m_Text;
};

class CEngineStrings {
public:
    ~CEngineStrings();
    HSTRING Create(const char* text);
    // Null for a handle the engine did not make or already freed.
    const char* GetData(HSTRING text) const;
    void Free(HSTRING text);
    int32_t GetLiveCount() const;

private:
    mutable std::mutex m_Lock;
    std::set<LTStringHandle*> m_Live;
};

struct CObjectSystemEntry;

struct LTObjectHandle {
    // The ring of references to this object; never removed itself.
    class CAnchor final : public LTObjRefLink {
    public:
        void OnObjectRemoved() override {}
    };

    uint32_t m_Id = 0;
    std::string m_Name;
    LTVector m_Position;
    LTRotation m_Rotation;
    uint32_t m_Flags[OFT_Count] = {};
    bool m_bActive = true;
    // The object system's entry of an object made from a module class (null
    // for others), so that a call naming the object needs no search.
    CObjectSystemEntry* m_pSystemEntry = nullptr;
    CAnchor m_Links;

    // What the client side asks of an object: its type (OT_*), the engine's
    // kind, the radius within which a segment test hits it, its model
    // texture, its two surface values and, for an object the client made,
    // the model, skin and render style it was made with.
    uint32_t m_Type = 0;
    uint32_t m_Kind = 0;
    float m_HitRadius = 0.0f;
    HTEXTURE m_hModelTexture = nullptr;
    uint32_t m_SurfaceValue[2] = {};
    std::string m_ModelFile;
    std::string m_Skin;
    std::string m_RenderStyle;
    // What the object system keeps of an object made from a module class
    // (its type is m_Type above).
    LTVector m_Dims;
    LTVector m_Scale{1.0f, 1.0f, 1.0f};
    float m_Color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    HMODELANIM m_Animation = INVALID_ANI;
    bool m_bAnimationLooping = false;
    uint32_t m_AnimationTime = 0;
    float m_AnimationRate = 1.0f;
    // The trackers besides the main one.
    struct Tracker {
        ANIMTRACKERID m_Id = 0;
        HMODELANIM m_Animation = INVALID_ANI;
        bool m_bLooping = false;
        uint32_t m_Time = 0;
        float m_Rate = 1.0f;
        uint32_t m_Set = 0xFFFFFFFFu;
    };
    std::vector<Tracker> m_Trackers;
    // The effect message attached with SetObjectEffectMessage.
    std::vector<uint8_t> m_EffectData;
    uint32_t m_EffectBits = 0;
    bool m_bHasEffect = false;
    // The running client shell was handed the effect message.
    bool m_bEffectDelivered = false;
    // The model's pieces hidden by index (all shown when the model is set),
    // and the files put on the model by (kind, index).
    std::vector<bool> m_HiddenPieces;
    std::map<std::pair<uint32_t, uint32_t>, std::string> m_ModelFiles;
    // A particle system's configuration and particles (kept in a list so
    // that the particles stay where they are).
    struct ParticleSystem {
        std::string m_Texture;
        float m_Gravity = 0.0f;
        uint32_t m_Flags = 0;
        float m_Radius = 0.0f;
        std::list<LTParticle> m_Particles;
    };
    std::unique_ptr<ParticleSystem> m_pParticles;
    // A water grid's cells and looks, as the engine reports them.
    using PolyGrid = CPolyGridSnapshot;
    std::unique_ptr<PolyGrid> m_pGrid;
    // A canvas's vertex callback (its texture copied).
    struct Canvas {
        LTCanvasCallback m_Callback;
        std::string m_Texture;
    };
    std::unique_ptr<Canvas> m_pCanvas;
};

// The live objects. Only the thread that made the store (the engine's main
// thread, which runs the frames and the modules' object code) creates and
// removes objects; a call from another thread to do so is refused. So the
// main thread reads without the lock, as nothing can change under it, while
// reads from other threads (workers writing a message that names an object)
// take the lock that every change holds.
class CEngineObjects {
public:
    CEngineObjects() = default;
    ~CEngineObjects();
    CEngineObjects(const CEngineObjects&) = delete;
    CEngineObjects& operator=(const CEngineObjects&) = delete;

    // Null when called off the main thread.
    HOBJECT Create(const char* name);
    // Tells every reference in the object's ring, then frees it. False for a
    // handle that is not alive, off the main thread, or for an object the
    // object system still holds (that one goes through its Remove, which
    // keeps its records in step).
    bool Remove(HOBJECT object);
    // The object behind a handle, or null when it is not alive.
    LTObjectHandle* Resolve(HOBJECT object) const;
    uint32_t GetId(HOBJECT object) const;
    HOBJECT FindById(uint32_t id) const;
    // Up to 'capacity' objects named 'name', in creation order; answers how
    // many exist.
    uint32_t FindNamed(const char* name, HOBJECT* objects, uint32_t capacity) const;
    // Every live object, in creation order.
    std::vector<HOBJECT> GetAll() const;
    size_t GetCount() const;
    // Calls 'visit' with every live object in creation order (under the
    // store's lock off the main thread): 'visit' must not create or remove
    // objects.
    template <typename Visit>
    void ForEach(Visit&& visit) const
    {
        CReadLock guard(*this);
        for (const std::unique_ptr<LTObjectHandle>& object : m_Objects)
            visit(object.get());
    }
    // The first object after 'previous' (from the first with null), in
    // creation order, whose active flag is 'active'; null at the end or when
    // 'previous' is not alive.
    HOBJECT Next(HOBJECT previous, bool active) const;
    // Whether the caller may create and remove objects.
    bool IsMainThread() const { return std::this_thread::get_id() == m_MainThread; }
    // Counts every change of an object's flag words, a creation (which
    // gives a new object its flags) included.
    uint64_t GetFlagChanges() const { return m_nFlagChanges; }
    void NoteFlagChange() { ++m_nFlagChanges; }
    // Counts every change that may change what an object's model answers:
    // an object made (a handle may be one freed before) or given a model
    // file, a model file registered.
    uint32_t GetModelChanges() const { return m_nModelChanges.load(std::memory_order_relaxed); }
    void NoteModelChange() { m_nModelChanges.fetch_add(1, std::memory_order_relaxed); }
    // Counts every time an object was placed: made, removed, or moved to
    // another position.
    uint64_t GetPlacements() const { return m_nPlacements; }
    // Moves the object, counting a placement when the position differs.
    void PlaceObject(LTObjectHandle& object, const LTVector& position);
    // Counts removals: while it stands still, an object known alive stays so.
    uint64_t GetRemovals() const { return m_nRemovals; }

private:
    // Holds the lock unless the caller is the main thread.
    class CReadLock {
    public:
        explicit CReadLock(const CEngineObjects& store);
        ~CReadLock();
        CReadLock(const CReadLock&) = delete;
        CReadLock& operator=(const CReadLock&) = delete;

    private:
        std::recursive_mutex* m_pLock;
    };

    // The live handles, open-addressed: a lookup is one or two probes of a
    // flat array instead of a walk through a node per call.
    class CHandleSet {
    public:
        bool Contains(const LTObjectHandle* handle) const;
        void Insert(const LTObjectHandle* handle);
        void Erase(const LTObjectHandle* handle);

    private:
        size_t SlotOf(const LTObjectHandle* handle) const;
        void Grow();

        // A power of two in size, at most half full; null is a free slot.
        std::vector<const LTObjectHandle*> m_Slots;
        size_t m_nCount = 0;
    };

    // The place of a live object in m_Objects.
    size_t IndexOf(uint32_t id) const;
    // Takes the object out and frees it; the caller checked it is alive.
    void Destroy(HOBJECT object);

    const std::thread::id m_MainThread = std::this_thread::get_id();
    mutable std::recursive_mutex m_Lock;
    uint32_t m_NextId = 1;
    // In creation order, and so by rising id.
    std::vector<std::unique_ptr<LTObjectHandle>> m_Objects;
    CHandleSet m_Live;
    // Where the main thread's last Next stopped: a walk over every object
    // costs one step per object instead of a search. Dropped when that
    // object goes.
    mutable LTObjectHandle* m_pCursor = nullptr;
    mutable size_t m_nCursorAt = 0;
    // Flags change on the main thread only, as objects are made there.
    uint64_t m_nFlagChanges = 0;
    std::atomic<uint32_t> m_nModelChanges{0};
    uint64_t m_nPlacements = 0;
    uint64_t m_nRemovals = 0;
};

struct LTConsoleVarHandle {
    std::string m_Name;
    size_t m_nHash = 0; // of the lowered name
    std::string m_Text;
    float m_Value = 0.0f;
};

class CEngineConsole {
public:
    HCONSOLEVAR Find(const char* name) const;
    void Set(const char* name, const char* value);
    // Grows (after the variable can be found) with each variable made.
    uint32_t GetVariableCount() const { return m_nVariableCount.load(std::memory_order_acquire); }
    bool AddCommand(const char* name, LTCommandFn command);
    bool RemoveCommand(const char* name);
    // "name args..." runs a command; "name value" sets a variable.
    bool Run(const char* line);

    void Print(std::string line);
    std::vector<std::string> GetLines(size_t first = 0) const;
    void ClearLines();
    void SetEcho(bool echo);

private:
    static std::string Key(const char* name);
    // Names are kept lowered and ordered by their bytes; a name looked up is
    // lowered as it is compared, so a look-up (every frame, for some callers)
    // builds no key.
    struct NoCaseLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    // The same comparison for the variables, hashed: a name is hashed as it
    // is lowered, so that a look-up costs one pass over the name and mostly
    // one compare.
    struct NoCaseHash {
        size_t operator()(std::string_view name) const;
    };
    struct NoCaseEqual {
        bool operator()(std::string_view a, std::string_view b) const;
    };

    // The variables by name, in an open table that only grows: a variable is
    // never removed and its handle stays where it was made. A look-up (every
    // frame for some callers, most of them of a name never set) reads the
    // table without the lock; a variable is made under the lock and shown in
    // its slot only once its name and value are written. A table outgrown is
    // kept until the console goes, as a reader may still be in it.
    struct CVariableTable {
        explicit CVariableTable(size_t slots);
        size_t m_nMask;
        std::unique_ptr<std::atomic<LTConsoleVarHandle*>[]> m_Slots;
    };
    static LTConsoleVarHandle* FindIn(const CVariableTable& table, std::string_view name, size_t hash);
    static void Insert(CVariableTable& table, LTConsoleVarHandle* variable);

    mutable std::recursive_mutex m_Lock;
    std::vector<std::unique_ptr<LTConsoleVarHandle>> m_Variables;
    std::vector<std::unique_ptr<CVariableTable>> m_Tables;
    std::atomic<CVariableTable*> m_pTable{nullptr};
    std::atomic<uint32_t> m_nVariableCount{0};
    std::map<std::string, LTCommandFn, NoCaseLess> m_Commands;
    std::vector<std::string> m_Lines;
    bool m_bEcho = false;
};
