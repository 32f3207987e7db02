// Level objects that play a named client effect (SpecialFX, TSpecialFX) or
// stand as a touchable model (CTouchFx). The effects are drawn by the client
// module; these objects decide when an effect starts and stops. Triggers
// switch them with object messages 1 (start) and 2 (stop).
#pragma once

#include <cstdint>

#include "DeferredCreateMgr.h"
#include "ltserverobj.h"

// What SpecialFX and TSpecialFX share.
class CEffectObjectBase : public BaseClass {
public:
    static constexpr uint32_t kEffectNameSize = 64;
    // Effect flag bits.
    static constexpr uint32_t kFlagLoop = 0x1;
    static constexpr uint32_t kFlagNoSmoothShutdown = 0x2;
    static constexpr uint32_t kFlagSkyObject = 0x8;

    ~CEffectObjectBase() override;

    virtual void ReadProps(ObjectCreateStruct* record);
    virtual void Save(IMessageWriter* writer);
    virtual void Load(IMessageReader* reader);

    const char* GetEffectName() const { return m_szEffectName; }
    uint32_t GetEffectFlags() const { return m_dwEffectFlags; }
    bool IsPlaying() const { return m_bPlaying != 0; }
    HOBJECT GetTarget() const { return m_hTarget; }

protected:
    // The target named by the level, found once every object exists.
    void ResolveTarget();
    // Ends a looping effect (its object flags) and forgets that it plays.
    void Stop();

    uint8_t m_bStartOn = 1;
    char m_szEffectName[kEffectNameSize] = {};
    uint32_t m_dwEffectFlags = 0;
    uint8_t m_bLoop = 0;
    uint8_t m_bPlaying = 0;
    uint8_t m_bOneTime = 0;
    HSTRING m_hstrTargetName = nullptr;
    HOBJECT m_hTarget = nullptr;
    uint8_t m_bRemoveTarget = 0;
    uint8_t m_bRestored = 0;
};

class SpecialFX : public CEffectObjectBase, public IDeferredCreated {
public:
    SpecialFX();

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;
    uint32_t ObjectMessageFn(HOBJECT sender, IMessageReader* message) override;
    void SetDeferredEntry(DeferredCreateEntry* entry) override { m_pEntry = entry; }
    DeferredCreateEntry* GetDeferredEntry() const { return m_pEntry; }

private:
    void Update();

    uint8_t m_bStartPending = 0;
    uint8_t m_bDynamicCreate = 0;
    DeferredCreateEntry* m_pEntry = nullptr;
};

class TSpecialFX : public CEffectObjectBase {
public:
    static constexpr uint8_t kEffectType = 100;

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;
    uint32_t ObjectMessageFn(HOBJECT sender, IMessageReader* message) override;

private:
    void Play();
};

// A model with the touch flag; all it does is BaseClass's.
class CTouchFx : public BaseClass {
public:
    CTouchFx() : BaseClass(1) {}
};

// "FxName": "<none>" and the names of the effect files.
class SpecialFXPlugin : public IObjectPlugin {
public:
    LTRESULT GetPropertyStrings(const char* resourceFolder, const char* propertyName, char** strings,
                                uint32_t* count, uint32_t maxCount, uint32_t maxLength) override;
};

class TSpecialFXPlugin : public SpecialFXPlugin {};
