// The buff handler every game object may own: the buffs on the object and
// their visible effects. The handlers themselves (player, other player, NPC
// and window-model kinds) derive from this interface.
#pragma once

#include <cstdint>
#include <string>

class CGameObjectBase;
struct BuffPresent;

class IBuffHandler {
public:
    virtual ~IBuffHandler() = default;
    virtual void Attach(CGameObjectBase* owner) = 0;
    virtual uint32_t GetHandlerKind() = 0;
    virtual int32_t OnBuffAdded(uint32_t buffId) = 0;
    virtual int32_t OnBuffRefreshed(uint32_t buffId) = 0;
    virtual int32_t OnBuffRemoved(uint32_t buffId) = 0;
    virtual int32_t OnBuffsRefreshed() = 0;
    virtual float GetRateBonus() = 0;
    // The two render styles of the newest buff that carries a pair; false
    // when none does.
    virtual bool GetRenderStyleOverride(std::string& style0, std::string& style1)
    {
        (void)style0, (void)style1;
        return false;
    }
    virtual int32_t GetModelOverride() = 0;
    virtual int32_t GetSecondModelOverride() = 0;
    virtual const char* GetAnimationOverride() = 0;
    virtual void SetSecondModelInEffect(int32_t modelId) = 0;
    virtual int32_t GetSecondModelInEffect() = 0;
    virtual void SetAnimationInEffect(const char* name) = 0;
    virtual const char* GetAnimationInEffect() = 0;
    virtual int32_t GetModelInEffect() = 0;
    virtual void SetModelInEffect(int32_t modelId) = 0;
    virtual void PlayBuffEffects() = 0;
    virtual void ShowBuffEffects(bool show) = 0;
    virtual const BuffPresent* FindBuffRecord(uint32_t ownerIdLow, uint32_t ownerIdHigh, uint32_t buffId) = 0;

    // PLACEHOLDER answers of the buff rules the players follow: no shape
    // (-1), no appearance value (-1), no buff animation, no ride.
    virtual int32_t GetShapeModelId() { return -1; }
    virtual int32_t FindAppearanceValue() { return -1; }
    virtual void SetAppearanceValue(int32_t value) { (void)value; }
    virtual const char* GetBuffAnimationName() { return nullptr; }
    virtual void SetBuffAnimation(const char* name) { (void)name; }
    // The stored buff animation name; "" for none.
    virtual const char* GetBuffAnimation() { return ""; }
    virtual uint32_t GetRideId() { return 0; }
};
