// Inside the engine: the server interface (ILTServer). Its object calls are
// in EngineObjectCalls.cpp.
#pragma once

#include "EngineInterfaceBase.h"
#include "iltserver.h"

// Declares the server interface as a class without data of its own: every call works on the engine
// reached through the m_pEngine of its base. Calls report through LTRESULT, and outputs come back
// through pointers that the caller provides. Messages are recorded as they are sent, while a world
// request only takes effect later in the frame.
class CEngineServer final : public TEngineCSBase<ILTServer> {
public:
    using TEngineCSBase::TEngineCSBase;
    const char* GetClassName() override { return "CLTServer"; }
    // EngineClientSound.cpp.
    float GetRandomFloat(float min, float max) override;
    int32_t GetRandomInt(int32_t min, int32_t max) override;

    LTRESULT SendToClient(IMessageReader* message, HCLIENT client, uint32_t flags) override;
    // Besides being recorded, the message reaches a target with a server object before this
    // returns, so the caller must expect that object's handler to have run. The sender goes to the
    // handler only; the record does not hold it.
    LTRESULT SendToObject(IMessageReader* message, HOBJECT sender, HOBJECT target, uint32_t flags) override;
    // The position is copied into the record, so the pointer need only last for the call.
    LTRESULT SendPositionalMessage(IMessageReader* message, const LTVector* position, uint32_t flags) override;
    HCLASS GetClass(const char* name) override;
    HCLASS GetObjectClass(HOBJECT object) override;
    LTRESULT IsKindOf(HCLASS object, HCLASS base) override;
    ILTBaseClass* CreateObject(HCLASS objectClass, ObjectCreateStruct* record) override;
    // Main thread only: other threads get LT_ERROR. LT_INVALIDPARAMS means the object system did
    // not remove the object.
    LTRESULT RemoveObject(HOBJECT object) override;
    // No match is still LT_OK, with a total of 0. Passing null for objects just counts, which lets
    // a caller size its array before a second call.
    LTRESULT FindNamedObjects(const char* name, HOBJECT* objects, uint32_t capacity, uint32_t* total) override;
    // Accepts the object whose update is running without looking it up; any other handle must
    // resolve.
    LTRESULT SetNextUpdate(HOBJECT object, float seconds) override;
    // CEngineObjects::Next filters on this flag, so a change moves the object from one kind of
    // walk to the other.
    LTRESULT SetObjectActive(HOBJECT object, bool active) override;
    // On failure the output is left as it was, so the caller must check the result before using
    // it.
    LTRESULT GetObjectActive(HOBJECT object, bool* active) override;
    LTRESULT GetPropGeneric(const char* name, GenericProp* value) override;
    LTRESULT GetPropString(const char* name, char* buffer, uint32_t size) override;
    LTRESULT GetPropVector(const char* name, LTVector* value) override;
    LTRESULT GetPropReal(const char* name, float* value) override;
    LTRESULT GetPropLongInt(const char* name, int32_t* value) override;
    LTRESULT GetPropBool(const char* name, bool* value) override;
    LTRESULT GetPropColor(const char* name, LTVector* value) override;
    LTRESULT GetPropRotation(const char* name, LTRotation* value) override;
    ILTBaseClass* HandleToObject(HOBJECT object) override;
    LTRESULT MoveObject(HOBJECT object, const LTVector* position) override;
    LTRESULT RotateObject(HOBJECT object, const LTRotation* rotation) override;
    LTRESULT SetObjectScale(HOBJECT object, const LTVector* scale) override;
    LTRESULT GetObjectColor(HOBJECT object, float* r, float* g, float* b, float* a) override;
    LTRESULT SetObjectEffectMessage(HOBJECT object, IMessageReader* message) override;
    LTRESULT QueryObjectData(uint32_t index, uint32_t kind, const void** data, uint32_t* size) override;
    LTRESULT ApplyObjectValue(ObjectList* list, HOBJECT object) override;
    LTRESULT CreateAttachment(HOBJECT parent, HOBJECT child, const char* socket, const LTVector* offset,
                              const LTRotation* rotation, HATTACHMENT* attachment) override;
    LTRESULT FindAttachment(HOBJECT parent, HOBJECT child, HATTACHMENT* attachment) override;
    LTRESULT RemoveAttachment(HATTACHMENT attachment) override;
    HOBJECT GetAttachmentObject(HOBJECT parent, const char* socket) override;
    HMODELANIM GetAnimationIndex(HOBJECT object, const char* name) override;
    LTRESULT GetAnimationNameByIndex(HOBJECT object, HMODELANIM animation, char* name, uint32_t size) override;
    LTRESULT SetObjectAnimation(HOBJECT object, HMODELANIM animation) override;
    LTRESULT SetAnimationLooping(HOBJECT object, bool looping) override;
    LTRESULT ResetObjectAnimation(HOBJECT object) override;
    bool IntersectSegment(const IntersectQuery& query, IntersectInfo* info) override;
    bool IntersectSegmentAll(const IntersectQuery& query, IntersectInfo* info) override;
    // EngineMotion.cpp
    HOBJECT GetNextObject(HOBJECT previous) override;
    HOBJECT GetNextInactiveObject(HOBJECT previous) override;
    LTRESULT SetObjectLightValue(HOBJECT object) override;
    LTRESULT SetLightData(HOBJECT object, float radius) override;
    LTRESULT SetObjectColor(HOBJECT object, float r, float g, float b, float a) override;
    LTRESULT SetSkyDims(const LTVector* outerMin, const LTVector* outerMax, const LTVector* innerMin,
                        const LTVector* innerMax) override;
    LTRESULT AddObjectToSky(HOBJECT object, uint32_t index) override;
    // Both corners are required; if either pointer is null, neither is written.
    LTRESULT GetWorldBox(LTVector* min, LTVector* max) override;
    // Answers LT_NOTFOUND, not LT_INVALIDPARAMS, also when id is null.
    LTRESULT GetClientInfo(HCLIENT client, uint32_t* id) override;
    // LT_OK means the request was noted, not that the world has started.
    LTRESULT RunWorld(const char* world, uint32_t flags) override;
    // Only notes the request as text; asking twice for one name leaves two entries.
    LTRESULT CacheFile(uint32_t kind, const char* name) override;
    ILTSoundMgr* GetSoundManager() override;
    // Null is refused, but an empty text is kept like any other.
    LTRESULT OutputText(const char* text) override;
    HMODELANIM GetObjectAnimation(HOBJECT object) override;
    LTRESULT SetClientViewPos(HCLIENT client, const LTVector* position) override;
};
