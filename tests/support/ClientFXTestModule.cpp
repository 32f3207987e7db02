/*
 * Hands out effect types, property objects and effects through exported C functions, and lets a
 * test steer and watch them through one shared control object. A loader reads the types by index,
 * has property objects parse their records, and passes these to the effects that the type's
 * creator makes. An effect keeps the pointer to its properties and reads it again in Update, so
 * the properties must live as long as the effect is updated. The creation callback has to be set
 * before a Spawner can play anything.
 */
#include "ClientFXTestModule.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "iltclient.h"
#include "ltserverobj.h"

// C linkage keeps the plain names, by which a loader can look the functions up; the visibility
// attribute exports them even when the library is built with hidden symbols.
#define FX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Shared by everything in this library. Reset also zeroes the live counts, so it belongs where no
// property object or effect is left: deleting one afterwards would take an unsigned 0 down to
// 4294967295.
FxTestControl g_Control;
// The index is the type's number, here, in kCreators and in m_nType, so the orders must agree.
const char* const kTypeNames[] = {"Sprite", "Sound", "Spawner", "Broken"};

void Record(const std::string& call)
{
    if (g_Control.bRecordCalls)
        g_Control.Calls.push_back(call);
}

// Two decimals give the recorded lines a fixed form: 0.5 becomes "0.50".
std::string Seconds(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", double(value));
    return text;
}

class TestProps final : public FxProps {
public:
    explicit TestProps(int32_t type) : m_nType(type) { ++g_Control.nLiveProps; }
    ~TestProps() override { --g_Control.nLiveProps; }
    // Has to come before ParseProperties for the values to show in the parsed list, which copies
    // them as they stand at that moment.
    void SetTimes(float length, uint32_t extra) override
    {
        m_fLoopLength = length;
        m_nExtra = extra;
    }
    bool ParseProperties(const FxProperty* records, uint32_t count) override
    {
        FxTestParsedList list;
        list.strType = kTypeNames[m_nType];
        list.fLength = m_fLoopLength;
        list.nExtra = m_nExtra;
        list.Records.assign(records, records + count);
        g_Control.Parsed.push_back(list);
        for (uint32_t i = 0; i < count; ++i) {
            const FxProperty& record = records[i];
            // Kinds 0, 3 and 7 count as text. A "Spawn" or "Fallback" of another kind is passed
            // over, and of two records with the same name the later one wins.
            const bool text = record.m_nType == 0 || record.m_nType == 3 || record.m_nType == 7;
            if (!strcasecmp(record.m_szName, "Layer") && record.m_nType == 1)
                m_nRenderLayer = record.m_Bytes[0];
            else if (!strcasecmp(record.m_szName, "Spawn") && text)
                m_strSpawn.assign(record.m_szText, strnlen(record.m_szText, sizeof(record.m_szText)));
            else if (!strcasecmp(record.m_szName, "Fallback") && text)
                m_strFallback.assign(record.m_szText, strnlen(record.m_szText, sizeof(record.m_szText)));
        }
        return g_Control.bParseAnswer;
    }

    int32_t m_nType;
    uint32_t m_nExtra = 0;
    std::string m_strSpawn;
    std::string m_strFallback;
};

class TestEffect final : public FxEffectObject {
public:
    explicit TestEffect(int32_t type) : m_nType(type) { ++g_Control.nLiveEffects; }
    ~TestEffect() override { --g_Control.nLiveEffects; }

    bool Init(ILTClient* client, FxEffectCreateRecord& record, const FxProps* props) override
    {
        m_pLTClient = client;
        m_pProps = props;
        m_nId = record.m_nId;
        m_hParent = record.m_hParent;
        m_hCamera = record.m_hCamera;
        Record("Init " + std::to_string(m_nId) + " " + kTypeNames[m_nType]);
        // A copy from before the fallback name is written below, so the recorded entry shows what
        // the caller passed in.
        if (g_Control.bRecordCalls)
            g_Control.InitRecords.push_back(record);
        const auto* testProps = static_cast<const TestProps*>(props);
        // The fallback name goes back to the caller in its own record, together with the failure.
        // No engine object has been made yet, so nothing has to be undone.
        if (m_nType == 3) {
            if (testProps)
                std::snprintf(record.m_szFallbackFx, sizeof(record.m_szFallbackFx), "%s",
                              testProps->m_strFallback.c_str());
            return false;
        }
        if (!g_Control.bInitAnswer)
            return false;
        ObjectCreateStruct create;
        // Clearing the whole structure also leaves a scale of 0, which is why the scale is set to
        // 1 below.
        std::memset(static_cast<void*>(&create), 0, sizeof(create));
        create.m_ObjectType = OT_NORMAL;
        create.m_Pos = record.m_vPos;
        create.m_Rotation = record.m_rRot;
        create.m_Scale = LTVector(1.0f, 1.0f, 1.0f);
        m_hObject = client ? client->CreateObject(&create) : nullptr;
        if (g_Control.bRecordCalls)
            g_Control.Live.push_back(this);
        return true;
    }
    // The handle is cleared after the removal, so a second Term does not remove the object again.
    // Erasing from Live does nothing if the effect was never entered there.
    void Term() override
    {
        Record("Term " + std::to_string(m_nId));
        if (m_hObject && m_pLTClient)
            m_pLTClient->RemoveObject(m_hObject);
        m_hObject = nullptr;
        g_Control.Live.erase(std::remove(g_Control.Live.begin(), g_Control.Live.end(), this), g_Control.Live.end());
    }
    bool Update(float elapsed) override
    {
        m_tmElapsed += elapsed;
        // Tested here although Record tests it as well: the text would otherwise be built, and
        // memory taken, on each update.
        if (g_Control.bRecordCalls)
            Record("Update " + std::to_string(m_nId) + " " + Seconds(elapsed));
        const auto* props = static_cast<const TestProps*>(m_pProps);
        // Until a callback is set the flag stays clear, and a later update tries again. Once the
        // callback is called the flag is already set, so a refusal is not retried and a nested
        // update cannot spawn twice.
        if (m_nType == 2 && !m_bSpawned && props && !props->m_strSpawn.empty() && g_Control.pfnCallback) {
            m_bSpawned = true;
            FxCreateRecord record;
            std::snprintf(record.m_szFxName, sizeof(record.m_szFxName), "%s", props->m_strSpawn.c_str());
            record.m_rRot = LTRotation(0.0f, 0.0f, 0.0f, 1.0f);
            g_Control.SpawnResults.push_back(g_Control.pfnCallback(&record, true, g_Control.pCallbackUser));
        }
        return true;
    }
    bool SuspendedUpdate(float elapsed) override
    {
        if (g_Control.bRecordCalls)
            Record("Suspended " + std::to_string(m_nId) + " " + Seconds(elapsed));
        return true;
    }
    bool HandlesSuspend() override { return g_Control.bHandlesSuspend; }
    bool Render() override
    {
        if (g_Control.bRecordCalls)
            Record("Render " + std::to_string(m_nId));
        return true;
    }
    bool IsFinished() override { return g_Control.bFinishedAnswer; }
    void SetDetail(int32_t level) override
    {
        Record("Detail " + std::to_string(m_nId) + " " + std::to_string(level));
    }

    int32_t m_nType;
    uint32_t m_nId = 0;
    bool m_bSpawned = false;
};

// The creator type takes no argument, so the type's number is built into a function of its own for
// each type.
template <int32_t Type>
FxEffectObject* CreateEffect()
{
    return new TestEffect(Type);
}
const FxCreateEffectFn kCreators[] = {CreateEffect<0>, CreateEffect<1>, CreateEffect<2>, CreateEffect<3>};

} // namespace

FX_EXPORT FxTestControl* fxTestControl()
{
    return &g_Control;
}

FX_EXPORT int32_t fxGetNum()
{
    // A test can show fewer types than there are, but not more: 2 answers 2, and 10 answers 4.
    return int32_t(std::min<uint32_t>(g_Control.nTypeCount, 4));
}

FX_EXPORT FxTypeEntry fxGetRef(int32_t index)
{
    FxTypeEntry entry;
    std::memset(&entry, 0, sizeof(entry));
    // Checked against the four real types and not against nTypeCount, so a type left out of the
    // count can still be fetched. Another index gives an entry of zeros.
    if (index >= 0 && index < 4) {
        std::snprintf(entry.m_szName, sizeof(entry.m_szName), "%s", kTypeNames[index]);
        entry.SetCreateFunction(kCreators[index]);
    }
    return entry;
}

FX_EXPORT void fxSetPlayer(HOBJECT) {}
FX_EXPORT void fxSetDetail(int32_t) {}

FX_EXPORT void fxSetAppFocus(bool focus)
{
    if (!g_Control.bRecordCalls)
        return;
    const std::string line = std::string("Focus ") + (focus ? "1" : "0");
    // A repeat is dropped only directly after the same line: "Focus 1" twice running is kept once,
    // but is recorded again if another call came between.
    if (g_Control.Calls.empty() || g_Control.Calls.back() != line)
        Record(line);
}

// Does not call Term. That has to come first, or the engine object stays behind and Live keeps a
// pointer to a deleted effect.
FX_EXPORT void fxDelete(FxEffectObject* effect)
{
    if (!effect)
        return;
    Record("Delete " + std::to_string(static_cast<TestEffect*>(effect)->m_nId));
    delete effect;
}

FX_EXPORT bool fxSetCreateFunction(FxCreateCallback callback, void* user)
{
    g_Control.pfnCallback = callback;
    g_Control.pCallbackUser = user;
    return true;
}

// The caller owns the result and gives it back through fxFreePropList, so that it is deleted by
// the library that made it.
FX_EXPORT FxProps* fxCreatePropList(int32_t typeIndex)
{
    if (typeIndex < 0 || typeIndex >= 4)
        return nullptr;
    return new TestProps(typeIndex);
}

FX_EXPORT void fxFreePropList(FxProps* props)
{
    delete props;
}
