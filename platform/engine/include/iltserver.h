// The engine's server interface ("ILTServer.Default", version 404).
#pragma once

#include "iltcsbase.h"
#include "ltbasedefs.h"

class ILTSoundMgr;

class ILTServer : public ILTCSBase {
public:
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
    // The version of the saved state being loaded (0 when none).
    virtual uint32_t GetVersionValue() { return 0; }

protected:
    ~ILTServer() = default;
};
