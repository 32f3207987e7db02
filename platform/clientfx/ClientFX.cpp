// The engine's effect module as the headless engine has it: the effect
// types a group's keys name, each an engine object that stands where its
// key puts it for the key's time. Nothing is drawn.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "ClientFXModule.h"
#include "iltclient.h"
#include "ltserverobj.h"

// C linkage keeps the names unmangled and default visibility exports them, so a host can look them
// up by plain name.
#define FX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The types the sample effect lists name: a picture and a sound.
const char* const kTypeNames[] = {"Sprite", "Sound"};
constexpr int32_t kTypeCount = int32_t(sizeof(kTypeNames) / sizeof(kTypeNames[0]));

FxCreateCallback g_pfnCreate = nullptr;
void* g_pCreateUser = nullptr;

class CProps final : public FxProps {
public:
    void SetTimes(float length, uint32_t) override { m_fLoopLength = length; }
    bool ParseProperties(const FxProperty* records, uint32_t count) override
    {
        // The name is matched without regard to case, and only the first byte of a type 1 record
        // is used. A later match replaces an earlier one, and other records are skipped without
        // failing the parse.
        for (uint32_t i = 0; i < count; ++i)
            if (!strcasecmp(records[i].m_szName, "Layer") && records[i].m_nType == 1)
                m_nRenderLayer = records[i].m_Bytes[0];
        return true;
    }
};

class CEffect final : public FxEffectObject {
public:
    bool Init(ILTClient* client, FxEffectCreateRecord& record, const FxProps* props) override
    {
        m_pLTClient = client;
        m_pProps = props;
        m_hParent = record.m_hParent;
        m_hCamera = record.m_hCamera;
        if (!client)
            return false;
        ObjectCreateStruct create;
        // Zeroing first leaves each field not set below at zero. The cast to void* keeps compilers
        // from warning about a class type.
        std::memset(static_cast<void*>(&create), 0, sizeof(create));
        create.m_ObjectType = OT_NORMAL;
        create.m_Pos = record.m_vPos;
        create.m_Rotation = record.m_rRot;
        create.m_Scale = LTVector(1.0f, 1.0f, 1.0f);
        m_hObject = client->CreateObject(&create);
        return m_hObject != nullptr;
    }
    void Term() override
    {
        // CEffect declares no destructor, so Term has to run before fxDelete for the engine object
        // to go. Clearing the handle makes a second Term harmless.
        if (m_hObject && m_pLTClient)
            m_pLTClient->RemoveObject(m_hObject);
        m_hObject = nullptr;
    }
    bool Update(float elapsed) override
    {
        m_tmElapsed += elapsed;
        return true;
    }
    bool SuspendedUpdate(float) override { return true; }
    bool HandlesSuspend() override { return false; }
    bool Render() override { return true; }
    // The effect does not end by itself; its owner decides when to call Term.
    bool IsFinished() override { return false; }
    void SetDetail(int32_t) override {}
};

FxEffectObject* CreateEffect()
{
    // A failed allocation gives null instead of an exception crossing the module's C interface.
    return new (std::nothrow) CEffect;
}

} // namespace

FX_EXPORT int32_t fxGetNum()
{
    return kTypeCount;
}

FX_EXPORT FxTypeEntry fxGetRef(int32_t index)
{
    FxTypeEntry entry;
    std::memset(&entry, 0, sizeof(entry));
    // An index out of range returns the zeroed entry: an empty name and no create function set.
    if (index >= 0 && index < kTypeCount) {
        std::snprintf(entry.m_szName, sizeof(entry.m_szName), "%s", kTypeNames[index]);
        entry.SetCreateFunction(CreateEffect);
    }
    return entry;
}

FX_EXPORT void fxSetPlayer(HOBJECT) {}
FX_EXPORT void fxSetDetail(int32_t) {}
FX_EXPORT void fxSetAppFocus(bool) {}

FX_EXPORT void fxDelete(FxEffectObject* effect)
{
    delete effect;
}

FX_EXPORT bool fxSetCreateFunction(FxCreateCallback callback, void* user)
{
    g_pfnCreate = callback;
    g_pCreateUser = user;
    return true;
}

FX_EXPORT FxProps* fxCreatePropList(int32_t typeIndex)
{
    if (typeIndex < 0 || typeIndex >= kTypeCount)
        return nullptr;
    // Both types share one property class, so the index is only checked for range.
    return new (std::nothrow) CProps;
}

FX_EXPORT void fxFreePropList(FxProps* props)
{
    delete props;
}
