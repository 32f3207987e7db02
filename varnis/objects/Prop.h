// Props: the static decoration models of a map. Prop is a model placed with
// its own files and settings; PropType names a type of the prop-type file,
// which gives the model and its look, and takes part in deferred creation:
// it exists only near the player and in view, and removes itself 5000 ms
// after it left the view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DeferredCreateMgr.h"
#include "GameBase.h"

class Prop : public GameBase, public IDeferredCreated {
public:
    Prop();

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;
    uint32_t ObjectMessageFn(HOBJECT sender, IMessageReader* message) override;
    void SetDeferredEntry(DeferredCreateEntry* entry) override { m_pEntry = entry; }

    virtual bool InitialUpdate();

    const LTVector& GetScale() const { return m_vScale; }
    const LTVector& GetColor() const { return m_vColor; }
    float GetAlpha() const { return m_fAlpha; }
    int32_t GetCullDistance() const { return m_nCullDistance; }
    size_t GetIdleAnimationCount() const { return m_IdleAnimations.size(); }
    DeferredCreateEntry* GetDeferredEntry() const { return m_pEntry; }

protected:
    void ReadProps();
    void PlayRandomIdle();
    void Update();

    int32_t m_bMoveToFloor = 1;
    LTVector m_vScale{1.0f, 1.0f, 1.0f};
    LTVector m_vColor{255.0f, 255.0f, 255.0f};
    float m_fAlpha = 1.0f;
    uint32_t m_dwUserFlags = 0;     // kind 2
    uint32_t m_dwFlags = 0x400;     // kind 0
    uint32_t m_dwFlags2 = 0;        // kind 1
    std::vector<HMODELANIM> m_IdleAnimations;
    int32_t m_nCullDistance = 0;
    DeferredCreateEntry* m_pEntry = nullptr;
};

class PropType : public Prop {
public:
    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;
    bool InitialUpdate() override;

    const std::string& GetTypeName() const { return m_TypeName; }

private:
    bool ReadType(ObjectCreateStruct* record);

    std::string m_TypeName;
};
