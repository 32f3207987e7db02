// The engine's server interface ("ILTServer.Default", version 404).
#pragma once

#include "iltcsbase.h"
#include "ltbasedefs.h"

class ILTSoundMgr;
struct ObjectList;

class ILTServer : public ILTCSBase {
public:
    // Random numbers of the engine's generator: a float in [min, max], an
    // integer in [min, max].
    virtual float GetRandomFloat(float min, float max) = 0;
    virtual int32_t GetRandomInt(int32_t min, int32_t max) = 0;

    // Delivery to the client side: 'client' null reaches every client.
    virtual LTRESULT SendToClient(IMessageReader* message, HCLIENT client, uint32_t flags) = 0;
    virtual LTRESULT SendToObject(IMessageReader* message, HOBJECT sender, HOBJECT target, uint32_t flags) = 0;
    virtual LTRESULT SendPositionalMessage(IMessageReader* message, const LTVector* position, uint32_t flags) = 0;

    // Object classes and objects.
    virtual HCLASS GetClass(const char* name) = 0;
    virtual HCLASS GetObjectClass(HOBJECT object) = 0;
    // LT_YES when 'object' is 'base' or derives from it, else LT_NO.
    virtual LTRESULT IsKindOf(HCLASS object, HCLASS base) = 0;
    virtual ILTBaseClass* CreateObject(HCLASS objectClass, ObjectCreateStruct* record) = 0;
    virtual LTRESULT RemoveObject(HOBJECT object) = 0;
    // Up to 'capacity' objects of that name; 'total' gets how many exist.
    virtual LTRESULT FindNamedObjects(const char* name, HOBJECT* objects, uint32_t capacity, uint32_t* total) = 0;
    virtual LTRESULT SetNextUpdate(HOBJECT object, float seconds) = 0;
    virtual LTRESULT SetObjectActive(HOBJECT object, bool active) = 0;
    virtual LTRESULT GetObjectActive(HOBJECT object, bool* active) = 0;

    // Properties of the object being created (during its creation message);
    // LT_OK when found.
    virtual LTRESULT GetPropGeneric(const char* name, GenericProp* value) = 0;
    virtual LTRESULT GetPropString(const char* name, char* buffer, uint32_t size) = 0;
    virtual LTRESULT GetPropVector(const char* name, LTVector* value) = 0;
    virtual LTRESULT GetPropReal(const char* name, float* value) = 0;
    virtual LTRESULT GetPropLongInt(const char* name, int32_t* value) = 0;
    virtual LTRESULT GetPropBool(const char* name, bool* value) = 0;
    // A colour property (0-255 per channel).
    virtual LTRESULT GetPropColor(const char* name, LTVector* value) = 0;
    virtual LTRESULT GetPropRotation(const char* name, LTRotation* value) = 0;

    // The module object behind an engine object (null for none).
    virtual ILTBaseClass* HandleToObject(HOBJECT object) = 0;
    // Moves and turns an object as its physics would (the stand-in places
    // it directly).
    virtual LTRESULT MoveObject(HOBJECT object, const LTVector* position) = 0;
    virtual LTRESULT RotateObject(HOBJECT object, const LTRotation* rotation) = 0;
    virtual LTRESULT SetObjectScale(HOBJECT object, const LTVector* scale) = 0;
    virtual LTRESULT GetObjectColor(HOBJECT object, float* r, float* g, float* b, float* a) = 0;
    // The data the client side gets with the object, from the reader's
    // first bit; replaces what was attached before.
    virtual LTRESULT SetObjectEffectMessage(HOBJECT object, IMessageReader* message) = 0;
    // Level data stored apart from the objects, by index and kind: LT_OK with
    // the engine's bytes (valid until the world goes) and their size.
    virtual LTRESULT QueryObjectData(uint32_t index, uint32_t kind, const void** data, uint32_t* size) = 0;
    // Asks the engine to do its part with the object for a list.
    virtual LTRESULT ApplyObjectValue(ObjectList* list, HOBJECT object) = 0;

    // Attachments: 'child' follows 'parent' (at a socket, or at its origin
    // for no socket) with the offset and rotation.
    virtual LTRESULT CreateAttachment(HOBJECT parent, HOBJECT child, const char* socket, const LTVector* offset,
                                      const LTRotation* rotation, HATTACHMENT* attachment) = 0;
    virtual LTRESULT FindAttachment(HOBJECT parent, HOBJECT child, HATTACHMENT* attachment) = 0;
    virtual LTRESULT RemoveAttachment(HATTACHMENT attachment) = 0;
    // The object attached to the parent at that socket; null for none.
    virtual HOBJECT GetAttachmentObject(HOBJECT parent, const char* socket)
    {
        (void)parent, (void)socket;
        return nullptr;
    }

    // The main animation of an object's model.
    virtual HMODELANIM GetAnimationIndex(HOBJECT object, const char* name) = 0;
    virtual LTRESULT SetObjectAnimation(HOBJECT object, HMODELANIM animation) = 0;
    virtual LTRESULT SetAnimationLooping(HOBJECT object, bool looping) = 0;
    virtual LTRESULT ResetObjectAnimation(HOBJECT object) = 0;
    // The name of an animation of the object's model, into the buffer
    // (always terminated); LT_NOTFOUND for an index the model lacks.
    virtual LTRESULT GetAnimationNameByIndex(HOBJECT object, HMODELANIM animation, char* name, uint32_t size)
    {
        (void)object;
        (void)animation;
        (void)name;
        (void)size;
        return LT_UNSUPPORTED;
    }

    // Segment queries: true on a hit, the hit nearest 'from' in 'info'.
    // IntersectSegmentAll looks at every box the segment passes.
    virtual bool IntersectSegment(const IntersectQuery& query, IntersectInfo* info) = 0;
    virtual bool IntersectSegmentAll(const IntersectQuery& query, IntersectInfo* info) = 0;

    virtual LTRESULT GetWorldBox(LTVector* min, LTVector* max) = 0;
    // The client's id, or LT_NOTFOUND.
    virtual LTRESULT GetClientInfo(HCLIENT client, uint32_t* id) = 0;
    virtual LTRESULT RunWorld(const char* world, uint32_t flags) = 0;
    virtual LTRESULT CacheFile(uint32_t kind, const char* name) = 0;
    virtual ILTSoundMgr* GetSoundManager() = 0;
    // A line of the engine's text output (kept apart from the console).
    virtual LTRESULT OutputText(const char* text) = 0;

    // Lights, colours and the sky of world objects. An engine that draws
    // none of them answers LT_UNSUPPORTED.
    virtual LTRESULT SetObjectLightValue(HOBJECT object)
    {
        (void)object;
        return LT_UNSUPPORTED;
    }
    virtual LTRESULT SetLightData(HOBJECT object, float radius)
    {
        (void)object;
        (void)radius;
        return LT_UNSUPPORTED;
    }
    virtual LTRESULT SetObjectColor(HOBJECT object, float r, float g, float b, float a)
    {
        (void)object;
        (void)r;
        (void)g;
        (void)b;
        (void)a;
        return LT_UNSUPPORTED;
    }
    // The sky box: its outer corners and the inner corners of the view.
    virtual LTRESULT SetSkyDims(const LTVector* outerMin, const LTVector* outerMax, const LTVector* innerMin,
                                const LTVector* innerMax)
    {
        (void)outerMin;
        (void)outerMax;
        (void)innerMin;
        (void)innerMax;
        return LT_UNSUPPORTED;
    }
    virtual LTRESULT AddObjectToSky(HOBJECT object, uint32_t index)
    {
        (void)object;
        (void)index;
        return LT_UNSUPPORTED;
    }
    // The animation the object plays (INVALID_ANI for none).
    virtual HMODELANIM GetObjectAnimation(HOBJECT object)
    {
        (void)object;
        return INVALID_ANI;
    }
    // Where the client's view of the world is centred.
    virtual LTRESULT SetClientViewPos(HCLIENT client, const LTVector* position)
    {
        (void)client;
        (void)position;
        return LT_UNSUPPORTED;
    }
    // The world's objects one after another: the active ones, and the
    // inactive ones, each list in creation order; null starts a walk and
    // ends it.
    virtual HOBJECT GetNextObject(HOBJECT previous)
    {
        (void)previous;
        return nullptr;
    }
    virtual HOBJECT GetNextInactiveObject(HOBJECT previous)
    {
        (void)previous;
        return nullptr;
    }
    // The version of the saved state being loaded (0 when none).
    virtual uint32_t GetVersionValue() { return 0; }

protected:
    ~ILTServer() = default;
};
