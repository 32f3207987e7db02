// The engine's object system: the classes a module hands over through
// ObjectDLLSetup, objects made from them with a creation record and (for
// world objects) a property list, scheduled updates, and removal that
// waits until no object code is running.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CallRecord.h"
#include "KyvEngine.h"
#include "ltserverobj.h"

class CEngineObjects;

struct LTClassHandle {
    ClassDef* m_pDef = nullptr;
    LTClassHandle* m_pParent = nullptr;
};

struct LTAttachmentHandle {
    HOBJECT m_hParent = nullptr;
    HOBJECT m_hChild = nullptr;
    std::string m_Socket;
    LTVector m_Offset;
    LTRotation m_Rotation;
};

// A world file's properties as the creation record's list carries them.
std::vector<GenericPropEntry> MakePropEntries(const std::vector<CWorldProp>& props);

// What the object system keeps of an object it made; its engine object
// points at it while it is alive.
struct CObjectSystemEntry {
    ILTBaseClass* m_pObject = nullptr;
    void* m_pMemory = nullptr;
    HCLASS m_hClass = nullptr;
    uint64_t m_Order = 0;
    // The object's place in the object system's update list while it is
    // there (its request lives in the list, not here), else kNotListed.
    static constexpr uint32_t kNotListed = UINT32_MAX;
    uint32_t m_nUpdateSlot = kNotListed;
};

class CEngineObjectSystem {
public:
    explicit CEngineObjectSystem(CEngineObjects& objects) : m_Objects(objects) {}
    ~CEngineObjectSystem();
    CEngineObjectSystem(const CEngineObjectSystem&) = delete;
    CEngineObjectSystem& operator=(const CEngineObjectSystem&) = delete;

    // Replaces the known classes; a class whose parent is not among them
    // has no parent.
    void RegisterClasses(ClassDef** classes, int32_t count);
    // Removes every object made from the classes, frees them, and forgets
    // the classes.
    void ReleaseAll();
    HCLASS GetClass(const char* name) const;
    HCLASS GetObjectClass(HOBJECT object) const;
    bool IsKindOf(HCLASS objectClass, HCLASS base) const;

    // Builds the object: construct, code 0 with the record (the record's
    // property list readable meanwhile), the engine object, code 1. Null
    // when the class is unknown or the object refuses the record, or off
    // the main thread.
    ILTBaseClass* Create(HCLASS objectClass, ObjectCreateStruct* record, float parameter);
    ILTBaseClass* GetServerObject(HOBJECT object) const;
    // The engine object of a module object the system made, or null.
    HOBJECT FindHandle(const ILTBaseClass* object) const;
    // Every object's code 14, in creation order.
    void NotifyAllObjectsCreated();
    // Takes the object out of the world at once (references are told); its
    // memory goes at the end of the frame, so that code still running on it
    // (an object removing itself) and callers holding it stay safe. Every
    // removal of an engine object comes here, the client side's and the
    // server side's, so that no record outlives its object. False off the
    // main thread.
    bool Remove(HOBJECT object);

    // The object is a live one.
    void SetNextUpdate(HOBJECT object, float seconds, float now);
    // The object's update is running and nothing was removed since it
    // began, so the object is alive and its place in the list known.
    bool IsRunningUpdate(HOBJECT object) const;
    // Gives code 2 to every object whose update time has come, in creation
    // order (an object updates again only when it asks again); then frees
    // the objects removed since the last frame.
    void RunUpdates(float now);

    // Properties of the object being created.
    LTRESULT GetPropGeneric(const char* name, GenericProp* value) const;
    LTRESULT GetPropString(const char* name, char* buffer, uint32_t size) const;
    LTRESULT GetPropVector(const char* name, LTVector* value) const;
    LTRESULT GetPropReal(const char* name, float* value) const;
    LTRESULT GetPropLongInt(const char* name, int32_t* value) const;
    LTRESULT GetPropBool(const char* name, bool* value) const;
    LTRESULT GetPropColor(const char* name, LTVector* value) const;
    LTRESULT GetPropRotation(const char* name, LTRotation* value) const;

    // Attachments; they go when either of their objects goes. A named
    // socket must be one of the parent's model.
    HATTACHMENT Attach(HOBJECT parent, HOBJECT child, const char* socket, const LTVector& offset,
                       const LTRotation& rotation);
    HATTACHMENT FindAttachment(HOBJECT parent, HOBJECT child) const;
    // The objects attached to the parent, in attachment order: at most
    // 'capacity' written, the number attached returned.
    uint32_t ListAttached(HOBJECT parent, HOBJECT* children, uint32_t capacity) const;
    // The child attached to the parent at that socket (names match without
    // regard to case); null for none.
    HOBJECT FindAttachedAt(HOBJECT parent, const char* socket) const;
    bool Detach(HATTACHMENT attachment);
    bool HasAttachment(HATTACHMENT attachment) const;

    // Kept while the engine records calls (CKyvEngine::SetCallRecording),
    // the latest kCallRecordLimit of them.
    void LogCall(std::string_view line)
    {
        if (m_bLogCalls)
            AppendCallRecord(m_CallLog, std::string(line));
    }
    void SetCallLogging(bool keep) { m_bLogCalls = keep; }
    // Callers that format a line only do it while it is kept.
    bool IsLoggingCalls() const { return m_bLogCalls; }
    const std::vector<std::string>& GetCallLog() const { return m_CallLog; }
    void ClearCallLog() { m_CallLog.clear(); }

    // Model files by name (without regard to case or to the kind of slash).
    void RegisterModel(const char* fileName, CModelDesc model);
    const CModelDesc* FindModel(const std::string& fileName) const;
    // The model of the object's model file, or null.
    const CModelDesc* FindObjectModel(HOBJECT object) const;

private:
    using Entry = CObjectSystemEntry;
    // An object that asked for an update, with its place in creation order
    // and its request, so that a frame reads the list alone to find the
    // objects due and the objects not due cost no look at their entries.
    struct Listed {
        uint64_t m_Order = 0;
        HOBJECT m_hObject = nullptr;
        Entry* m_pEntry = nullptr;
        ILTBaseClass* m_pObject = nullptr;
        float m_UpdateTime = 0.0f;
        // The object's size, from its class: a frame fetches the whole of
        // an object due soon while the one before it updates.
        uint32_t m_nObjectBytes = 0;
        // Cleared when the update is given or the request taken back; the
        // object leaves the list at the next frame's look unless it asks
        // again before.
        bool m_bUpdate = false;
    };
    // An object due in the running frame: its place in the list when the
    // frame looked.
    struct Due {
        uint32_t m_nSlot = 0;
        uint64_t m_Order = 0;
        HOBJECT m_hObject = nullptr;
    };

    const GenericPropEntry* FindProp(const char* name) const;
    void Destroy(Entry& entry);
    void FlushRemoved();
    // Takes the list's entries from 'from' on to where they now stand.
    void RenumberSlotsFrom(size_t from);

    // Model names are kept in their lower-case, forward-slash form; a name
    // looked up is folded as it is compared, so that it needs no copy.
    struct ModelProbe {
        std::string_view name;
    };
    struct ModelNameLess {
        using is_transparent = void;
        bool operator()(const std::string& a, const std::string& b) const { return a < b; }
        bool operator()(ModelProbe a, const std::string& b) const;
        bool operator()(const std::string& a, ModelProbe b) const;
    };

    CEngineObjects& m_Objects;
    std::vector<LTClassHandle*> m_Classes;
    std::map<std::string, LTClassHandle*, std::less<>> m_ClassNames;
    std::unordered_map<HOBJECT, Entry> m_Entries;
    // The objects that asked for an update, in creation order, so that a
    // frame looks at these alone and needs no sort; one whose request has
    // lapsed leaves at the next frame's look. (An entry stays where it is in
    // m_Entries until it is erased.)
    std::vector<Listed> m_Updating;
    std::vector<Due> m_DueScratch; // RunUpdates' list, kept for its capacity
    // Counts removals and the times listed objects changed places (one put
    // in between or taken out), so that an update run knows when the places
    // it noted may no longer hold and its objects must be looked up again.
    uint64_t m_nListChanges = 0;
    // The object whose update is running and its place in the list, which
    // hold while m_nListChanges and the engine's removals are still what
    // they were when it began: its own request for the next update, the
    // common one, goes straight to its place.
    struct Running {
        HOBJECT m_hObject = nullptr;
        uint32_t m_nSlot = 0;
        uint64_t m_nListChanges = 0;
        uint64_t m_nRemovals = 0;
    };
    Running m_Running;
    std::vector<Entry> m_Removed;
    std::vector<const GenericPropList*> m_PropStack;
    std::vector<std::unique_ptr<LTAttachmentHandle>> m_Attachments;
    uint64_t m_NextOrder = 1;
    std::vector<std::string> m_CallLog;
    bool m_bLogCalls = true;
    std::map<std::string, CModelDesc, ModelNameLess> m_Models;
};
