// The buff handler every game object may own: it turns the buffs the server
// reports on the object into changes of its look (a replacement model, a
// second model, a scale, an animation, render styles, special effects) and
// tells the owner which change to make. The handlers themselves (main player,
// other player, NPC and window-model kinds) are in BuffHandlers.h.
#pragma once

#include <cstdint>

class CGameObjectBase;
struct BuffPresent;

class IBuffHandler {
public:
    virtual ~IBuffHandler() = default;
    // Stores the owner and its engine handle.
    virtual void Attach(CGameObjectBase* owner) = 0;
    // 0 base, 1 window-model player, 2 main player, 3 other player, 4 NPC.
    virtual uint32_t GetHandlerKind() = 0;
    // 1 when the buff changes the owner's look and was taken, else 0.
    virtual int32_t OnBuffAdded(uint32_t buffId) = 0;
    virtual int32_t OnBuffRefreshed(uint32_t buffId) = 0;
    virtual int32_t OnBuffRemoved(uint32_t buffId) = 0;
    virtual int32_t OnBuffsRefreshed() = 0;
    // The scale factor of the scale buffs: 1.0 without any.
    virtual float GetRateBonus() = 0;
    // The newest replacement model; -1 without one.
    virtual int32_t GetModelOverride() = 0;
    // The newest second model; -1 without one or while a replacement model
    // is in force.
    virtual int32_t GetSecondModelOverride() = 0;
    // The newest buff animation; null without one or while a replacement
    // model is in force. The text stays valid until the next call.
    virtual const char* GetAnimationOverride() = 0;
    // What the owner shows now, as the owner records it.
    virtual void SetSecondModelInEffect(int32_t modelId) = 0;
    virtual int32_t GetSecondModelInEffect() = 0;
    virtual void SetAnimationInEffect(const char* name) = 0;
    // "" for none.
    virtual const char* GetAnimationInEffect() = 0;
    // The form model; -1 for none.
    virtual int32_t GetModelInEffect() = 0;
    virtual void SetModelInEffect(int32_t modelId) = 0;
    // Starts the effects that waited for the owner's engine object.
    virtual void PlayBuffEffects() = 0;
    // Shows or hides the running effects with the owner.
    virtual void ShowBuffEffects(bool show) = 0;
    // The look record of the owner's buff; null when the buff has none.
    virtual const BuffPresent* FindBuffRecord(uint32_t ownerIdLow, uint32_t ownerIdHigh, uint32_t buffId) = 0;
};
