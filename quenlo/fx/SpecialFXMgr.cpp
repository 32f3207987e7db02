/*
 * Turns server messages into client effects, keeps them in one list per type and updates them
 * until they ask to go. CreateFromMessage reads the type id; CreateByType takes an object from
 * that type's bank, initialises it and adds it to its list; ReleaseEffect gives it back to the
 * bank. The banks stand at file scope, apart from the manager, so the lists can release effects
 * through a static method. Floating numbers take another path: they are played at once as effect
 * groups and enter no list.
 */
#include "SpecialFXMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "ClientFXService.h"
#include "ClientInterfaces.h"
#include "EffectShaderMgr.h"
#include "ModelKeyFX.h"
#include "NearSwitchFX.h"
#include "ObjectAlphaFX.h"
#include "ParticleSystemFX.h"
#include "SFXCreateStruct.h"
#include "ShellMessages.h"
#include "SnowFX.h"
#include "SpecialFXBank.h"
#include "SprinklesFX.h"
#include "VolumeEffectFX.h"
#include "WaterSurfaceFX.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

CSpecialFXMgr* g_pSpecialFXMgr = nullptr;

// The pools of the pooled types, kept (used and spare pages) for the run.
CSpecialFXBank<CWaterSurfaceFX> g_WaterSurfaceBank;
CSpecialFXBank<CObjectAlphaFX> g_ObjectAlphaBank;
CSpecialFXBank<CModelKeyFX> g_ModelKeyBank;
CSpecialFXBank<CNearSwitchFX> g_NearSwitchBank;
CSpecialFXBank<CSteamFX> g_SteamBank;
CSpecialFXBank<SprinklesFX> g_SprinklesBank;
CSpecialFXBank<CSnowFX> g_SnowBank;
CSpecialFXBank<CVolumeEffectFX> g_VolumeEffectBank;

// Each case needs its match in ReleaseEffect, so that an object goes back to the bank it came
// from. Types without a bank give null, and CreateByType then creates nothing.
CSpecialFX* AllocateFromBank(uint32_t typeId)
{
    switch (typeId) {
    case SFX_WATERSURFACE_ID:
        return g_WaterSurfaceBank.Allocate();
    case SFX_OBJECTALPHA_ID:
        return g_ObjectAlphaBank.Allocate();
    case SFX_MODELKEY_ID:
        return g_ModelKeyBank.Allocate();
    case SFX_NEARSWITCH_ID:
        return g_NearSwitchBank.Allocate();
    case SFX_STEAM_ID:
        return g_SteamBank.Allocate();
    case SFX_SPRINKLES_ID:
        return g_SprinklesBank.Allocate();
    case SFX_SNOW_ID:
        return g_SnowBank.Allocate();
    case SFX_VOLUMEEFFECT_ID:
        return g_VolumeEffectBank.Allocate();
    default:
        return nullptr;
    }
}

constexpr uint32_t kWaterDetailMessage = 24;
constexpr size_t kMaxFarSwitches = 70;
constexpr float kDigitWidth = 35.0f;
constexpr float kExponentWidth = 140.0f;

void SendWaterDetail(uint32_t value)
{
    CShellMessage(kWaterDetailMessage, g_pLTClient).U32(value).ToServer(0);
}

} // namespace

// Indexed by type id. CSpecialFXList::Init cuts 1000 and 512 down to 500, and the 0 of the last
// type makes its Add fail.
const uint32_t CSpecialFXMgr::kListCapacities[SFX_TOTAL_NUMBER] = {
    10,  50,  1,   50,  50,  50, 1,  50,  50,  50, 50, 100, 200, 1,   20,  200, 100, 50, 50, 50,
    100, 100, 50,  200, 200, 20, 1000, 100, 50, 10, 100, 50, 20, 100, 100, 100, 100, 200, 200, 100,
    100, 50,  10,  10,  10,  1,  500, 1,   50, 20, 5,  50,  1,  50,  50,  50,  20,  512, 3,  0,
};

// Splits a number into one effect group per character, side by side around the centre. The value
// 120 with kind 1 gives the groups 101, 102 and 100 at -52.5, -17.5 and 17.5.
size_t BuildFloatingNumberFx(int32_t value, uint32_t kind, FloatingNumberFx* out, size_t capacity)
{
    static const char* const kPrefixes[11] = {"00", "10", "20", "30", "00", "00", "60", "70", "80", "90", "30"};
    char text[16];
    // Kind 10 puts an E in front. The longest text, E-2147483648, has 12 characters, so it fits
    // here and in the 16 entries of CreateFloatingNumber.
    std::snprintf(text, sizeof(text), kind == 10 ? "E%d" : "%d", value);
    const char* prefix = kind <= 10 ? kPrefixes[kind] : "00";
    const size_t length = std::strlen(text);
    float offset = -17.5f * float(length);
    size_t count = 0;
    for (size_t i = 0; i < length && count < capacity; ++i) {
        FloatingNumberFx& fx = out[count++];
        std::snprintf(fx.m_szGroup, sizeof(fx.m_szGroup), "%s%c", prefix, text[i]);
        fx.m_fOffset = offset;
        // The E takes four digit widths: in E5 it stands at -35 and the 5 at 105.
        offset += text[i] == 'E' ? kExponentWidth : kDigitWidth;
    }
    return count;
}

void PlayFxGroup(const char* group, const LTVector& position, float passValue)
{
    // The instance manager takes the group by name at the position with the
    // identity rotation; the value (a digit's horizontal offset) rides as the
    // bits of a float in the request's last pass-through word.
    uint32_t passBits = 0;
    std::memcpy(&passBits, &passValue, sizeof(passBits));
    if (IClientFXService* effects = GetClientFXService())
        effects->PlayFx(group, 0, nullptr, position, LTRotation(), passBits);
}

CSpecialFXMgr::CSpecialFXMgr()
{
    g_pSpecialFXMgr = this;
    for (uint32_t i = 0; i < SFX_TOTAL_NUMBER; ++i)
        m_Lists[i].Init(kListCapacities[i]);
    const uint32_t qualifies = DeviceHasWaterShaders() ? 1 : 0;
    m_bWaterShown = qualifies;
    m_bWaterShader = qualifies;
}

CSpecialFXMgr::~CSpecialFXMgr()
{
    // A manager built later has already registered itself here and must stay registered.
    if (g_pSpecialFXMgr == this)
        g_pSpecialFXMgr = nullptr;
    // Destroy releases the effects into the file-scope banks, so the manager has to go before they
    // do.
    for (CSpecialFXList& list : m_Lists)
        list.Destroy();
}

CSpecialFXMgr* CSpecialFXMgr::GetInstance()
{
    return g_pSpecialFXMgr;
}

bool CSpecialFXMgr::DeviceHasWaterShaders()
{
    CEffectShaderMgr* shaders = CEffectShaderMgr::GetInstance();
    return shaders->GetPixelShaderVersion() >= 101 && shaders->GetVertexShaderVersion() >= 200;
}

// Null does not always mean failure: a floating number has no effect object to return. Types with
// a record are read here; the others get the message itself and read it in InitFromMessage.
CSpecialFX* CSpecialFXMgr::CreateFromMessage(HOBJECT object, IMessageReader* message)
{
    if (!message)
        return nullptr;
    const uint32_t typeId = message->ReadBits(8);
    switch (typeId) {
    case SFX_WATERSURFACE_ID: {
        if (!DeviceHasWaterShaders())
            return nullptr;
        auto record = std::make_unique<WaterSurfaceCreateStruct>();
        record->Read(message);
        record->hServerObj = object;
        return CreateByType(typeId, record.get(), nullptr, object);
    }
    case SFX_OBJECTALPHA_ID: {
        ObjectAlphaCreateStruct record;
        record.Read(message);
        record.hServerObj = object;
        return CreateByType(typeId, &record, nullptr, object);
    }
    case SFX_SNOW_ID: {
        SnowCreateStruct record;
        record.Read(message);
        // Read does not set the server object, so it is filled in before InitFromStruct copies it.
        record.hServerObj = object;
        return CreateByType(typeId, &record, nullptr, object);
    }
    case SFX_VOLUMEEFFECT_ID: {
        VolumeEffectCreateStruct record;
        record.Read(message);
        record.hServerObj = object;
        return CreateByType(typeId, &record, nullptr, object);
    }
    case SFX_MODELKEY_ID:
    case SFX_SPRINKLES_ID:
    case SFX_STEAM_ID:
    case SFX_NEARSWITCH_ID:
        return CreateByType(typeId, nullptr, message, object);
    case SFX_FLOATINGNUMBER_ID:
        CreateFloatingNumber(message);
        return nullptr;
    default:
        return nullptr;
    }
}

// InitFromStruct or InitFromMessage has to run before Init, which reads the server object's
// position and, for snow, builds the cells from the stored size.
CSpecialFX* CSpecialFXMgr::CreateByType(uint32_t typeId, const SFXCREATESTRUCT* record, IMessageReader* message,
                                        HOBJECT serverObject)
{
    CSpecialFX* effect = AllocateFromBank(typeId);
    if (!effect)
        return nullptr;
    // A model key names its object inside the message. It is read first, so InitFromMessage goes
    // on from the data behind it.
    if (typeId == SFX_MODELKEY_ID)
        serverObject = message ? message->ReadObject() : nullptr;
    bool ok = false;
    if (record)
        ok = effect->InitFromStruct(record);
    else if (message)
        ok = effect->InitFromMessage(serverObject, message);
    // The chain stops at the first failure. Joining the list comes last, so a failed effect is in
    // no list and can be released directly.
    ok = ok && effect->Init(g_pLTClient) && AddToTypeList(effect, typeId);
    if (!ok) {
        ReleaseEffect(effect);
        return nullptr;
    }
    return effect;
}

void CSpecialFXMgr::CreateFloatingNumber(IMessageReader* message)
{
    LTVector position;
    // 96 bits are the three 32-bit floats of the vector.
    message->ReadData(&position, 96);
    const int32_t value = int32_t(message->ReadBits(32));
    const uint32_t kind = message->ReadBits(32);
    FloatingNumberFx digits[16];
    const size_t count = BuildFloatingNumberFx(value, kind, digits, std::size(digits));
    for (size_t i = 0; i < count; ++i)
        PlayFxGroup(digits[i].m_szGroup, position, digits[i].m_fOffset);
}

void CSpecialFXMgr::Update()
{
    if (!g_pLTClient)
        return;
    const float now = g_pLTClient->GetTime();
    for (CSpecialFXList& list : m_Lists) {
        // Most kinds have no effect alive: their slots need no look.
        if (list.GetCount() == 0)
            continue;
        const uint32_t capacity = list.GetCapacity();
        for (uint32_t slot = 0; slot < capacity; ++slot) {
            CSpecialFX* effect = list.GetAt(slot);
            // Effects set their own pace: with m_fUpdateDelta at 0.5, one updated at 10.0 is next
            // due at 10.5.
            if (!effect || now < effect->m_fNextUpdateTime)
                continue;
            if (effect->Update())
                effect->m_fNextUpdateTime = now + effect->m_fUpdateDelta;
            else
                list.Remove(effect);
        }
    }
}

// Only marks the effects and makes them forget the object. They are destroyed in a later manager
// Update, once their own Update returns false.
void CSpecialFXMgr::OnObjectRemoved(HOBJECT object)
{
    if (!object)
        return;
    for (CSpecialFXList& list : m_Lists)
        for (uint32_t slot = 0; slot < list.GetCapacity(); ++slot)
            if (CSpecialFX* effect = list.GetAt(slot); effect && effect->GetServerObject() == object)
                effect->SetWantRemove(true);
}

void CSpecialFXMgr::Clear()
{
    // The lists keep their arrays, so new effects can be added straight away.
    for (CSpecialFXList& list : m_Lists)
        list.ReleaseAll();
}

bool CSpecialFXMgr::AddToTypeList(CSpecialFX* effect, uint32_t typeId)
{
    // An id beyond the table goes to list 0 instead of past the end of the array.
    return m_Lists[typeId < SFX_TOTAL_NUMBER ? typeId : 0].Add(effect);
}

// The object's own type id picks the bank, so GetTypeId must give the id the effect was allocated
// under. Free runs the destructor and gives back the slot; types without a bank are deleted as
// heap objects.
void CSpecialFXMgr::ReleaseEffect(CSpecialFX* effect)
{
    if (!effect)
        return;
    switch (effect->GetTypeId()) {
    case SFX_WATERSURFACE_ID:
        g_WaterSurfaceBank.Free(static_cast<CWaterSurfaceFX*>(effect), true);
        break;
    case SFX_OBJECTALPHA_ID:
        g_ObjectAlphaBank.Free(static_cast<CObjectAlphaFX*>(effect), true);
        break;
    case SFX_MODELKEY_ID:
        g_ModelKeyBank.Free(static_cast<CModelKeyFX*>(effect), true);
        break;
    case SFX_NEARSWITCH_ID:
        g_NearSwitchBank.Free(static_cast<CNearSwitchFX*>(effect), true);
        break;
    case SFX_STEAM_ID:
        g_SteamBank.Free(static_cast<CSteamFX*>(effect), true);
        break;
    case SFX_SPRINKLES_ID:
        g_SprinklesBank.Free(static_cast<SprinklesFX*>(effect), true);
        break;
    case SFX_SNOW_ID:
        g_SnowBank.Free(static_cast<CSnowFX*>(effect), true);
        break;
    case SFX_VOLUMEEFFECT_ID:
        g_VolumeEffectBank.Free(static_cast<CVolumeEffectFX*>(effect), true);
        break;
    default:
        delete effect;
        break;
    }
}

CSpecialFXList* CSpecialFXMgr::GetTypeList(uint32_t typeId)
{
    return typeId < SFX_TOTAL_NUMBER ? &m_Lists[typeId] : nullptr;
}

// Returns the match in the lowest slot; further effects on the same object are not reached.
CSpecialFX* CSpecialFXMgr::FindEffectByObject(uint32_t typeId, HOBJECT serverObject)
{
    CSpecialFXList* list = GetTypeList(typeId);
    if (!list)
        return nullptr;
    for (uint32_t slot = 0; slot < list->GetCapacity(); ++slot)
        if (CSpecialFX* effect = list->GetAt(slot); effect && effect->GetServerObject() == serverObject)
            return effect;
    return nullptr;
}

// Unlike FindEffectByObject this goes on after a match, so several effects on one object all get
// the key.
void CSpecialFXMgr::OnModelKey(HOBJECT object, const ModelKeyArgs& args)
{
    CSpecialFXList& list = m_Lists[SFX_MODELKEY_ID];
    for (uint32_t slot = 0; slot < list.GetCapacity(); ++slot)
        if (CSpecialFX* effect = list.GetAt(slot); effect && effect->GetServerObject() == object)
            effect->OnModelKey(object, args);
}

void CSpecialFXMgr::ReadUpdate(HOBJECT object, IMessageReader* message)
{
    if (!object || !message)
        return;
    for (CSpecialFXList& list : m_Lists)
        for (uint32_t slot = 0; slot < list.GetCapacity(); ++slot)
            if (CSpecialFX* effect = list.GetAt(slot); effect && effect->GetServerObject() == object)
                effect->ReadUpdate(message);
}

// Turns off switches whose object is not among the near ones, then turns on those whose object is.
// A null array needs a count of 0, because the second loop indexes it.
void CSpecialFXMgr::SetNearSwitches(const HOBJECT* nearObjects, size_t count)
{
    CSpecialFXList& list = m_Lists[SFX_NEARSWITCH_ID];
    // Called every frame; a world without switches has nothing to walk.
    if (list.GetCount() == 0)
        return;
    auto isNear = [&](HOBJECT object) {
        return object && nearObjects && std::find(nearObjects, nearObjects + count, object) != nearObjects + count;
    };
    size_t far = 0;
    uint32_t seen = 0;
    // Counting the live effects in seen ends the walk after the last one instead of running
    // through the empty slots behind it. One call turns off at most kMaxFarSwitches.
    for (uint32_t slot = 0; slot < list.GetCapacity() && far < kMaxFarSwitches && seen < list.GetCount(); ++slot)
        if (CSpecialFX* effect = list.GetAt(slot)) {
            ++seen;
            if (isNear(effect->GetServerObject()))
                continue;
            static_cast<CNearSwitchFX*>(effect)->SetNear(0);
            ++far;
        }
    for (size_t i = 0; i < count; ++i)
        if (CSpecialFX* effect = FindEffectByObject(SFX_NEARSWITCH_ID, nearObjects[i]))
            static_cast<CNearSwitchFX*>(effect)->SetNear(1);
}

// Without the shaders the stored settings stay as they are and the server gets 1, the same value
// as for water that is not shown; shown water sends 0.
void CSpecialFXMgr::SetWaterDetail(uint32_t shown, uint32_t shader)
{
    if (!DeviceHasWaterShaders()) {
        SendWaterDetail(1);
        return;
    }
    m_bWaterShown = shown;
    m_bWaterShader = shader;
    // Walks the bank rather than the type list, and so reaches each surface object in use.
    g_WaterSurfaceBank.ForEach([&](CWaterSurfaceFX* surface) { surface->ApplyWaterDetail(shown, shader); });
    SendWaterDetail(shown == 0 ? 1 : 0);
}

void CSpecialFXMgr::RestoreWaterTextures()
{
    // The bank's used slots are the living surfaces, so spare pages are not touched.
    g_WaterSurfaceBank.ForEach([](CWaterSurfaceFX* surface) { surface->RestoreWaterTexture(); });
}
