// The special-effect manager: reads the 8-bit type id at the head of an
// engine object's special-effect data, takes an effect of that type from its
// bank, lets it read the rest, keeps it in the list of its type, updates it
// every frame until it asks to go, and releases it when its object goes or
// the world is left. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "SpecialFXBase.h"
#include "SpecialFXList.h"

class IMessageReader;
struct SFXCREATESTRUCT;

// Effect type ids, as the special-effect data carries them.
enum : uint32_t {
    SFX_WATERSURFACE_ID = 1,
    SFX_SMOKE_ID = 9,
    SFX_OBJECTALPHA_ID = 11,
    SFX_MODELKEY_ID = 24,
    SFX_SPRINKLES_ID = 29,
    SFX_STEAM_ID = 35,
    SFX_SNOW_ID = 48,
    SFX_NEARSWITCH_ID = 53,
    SFX_VOLUMEEFFECT_ID = 54,
    SFX_FLOATINGNUMBER_ID = 59,
    SFX_TOTAL_NUMBER = 60,
};

// One digit effect of a floating number: the group played and the
// horizontal offset it is played with.
struct FloatingNumberFx {
    char m_szGroup[32];
    float m_fOffset;
};
// The digit effects of a number of a kind (0 to 10; other kinds use "00"):
// at most 'capacity' entries; the count written.
size_t BuildFloatingNumberFx(int32_t value, uint32_t kind, FloatingNumberFx* out, size_t capacity);

// Plays a client effect group at a position, started, with a value passed
// through to the group.
void PlayFxGroup(const char* group, const LTVector& position, float passValue);

class CSpecialFXMgr {
public:
    // The list capacities by type id.
    static const uint32_t kListCapacities[SFX_TOTAL_NUMBER];

    // Builds the lists; the water-detail flags follow the device.
    CSpecialFXMgr();
    ~CSpecialFXMgr();
    CSpecialFXMgr(const CSpecialFXMgr&) = delete;
    CSpecialFXMgr& operator=(const CSpecialFXMgr&) = delete;

    // The manager while it exists, else null.
    static CSpecialFXMgr* GetInstance();

    // The effect made from the object's data, or null (also for the
    // floating number, which keeps no effect).
    CSpecialFX* CreateFromMessage(HOBJECT object, IMessageReader* message);
    CSpecialFX* CreateByType(uint32_t typeId, const SFXCREATESTRUCT* record, IMessageReader* message,
                             HOBJECT serverObject);
    void Update();
    // Every effect of the object goes at its next update.
    void OnObjectRemoved(HOBJECT object);
    void Clear();
    // Ids above 59 go to list 0.
    bool AddToTypeList(CSpecialFX* effect, uint32_t typeId);
    // A pooled effect goes back to its bank, any other is deleted.
    static void ReleaseEffect(CSpecialFX* effect);
    CSpecialFXList* GetTypeList(uint32_t typeId);
    CSpecialFX* FindEffectByObject(uint32_t typeId, HOBJECT serverObject);
    void OnModelKey(HOBJECT object, const ModelKeyArgs& args);
    // Every effect of the object reads the update.
    void ReadUpdate(HOBJECT object, IMessageReader* message);
    // The near switches of the objects go near, up to 70 others far.
    void SetNearSwitches(const HOBJECT* nearObjects, size_t count);
    void SetWaterDetail(uint32_t shown, uint32_t shader);
    void RestoreWaterTextures();

    uint32_t IsWaterShown() const { return m_bWaterShown; }
    uint32_t IsWaterShaderUsed() const { return m_bWaterShader; }

    // Whether the device has the shader versions water surfaces need.
    static bool DeviceHasWaterShaders();

private:
    void CreateFloatingNumber(IMessageReader* message);

    CSpecialFXList m_Lists[SFX_TOTAL_NUMBER];
    uint32_t m_bWaterShown = 0;
    uint32_t m_bWaterShader = 0;
};
