// What the client shell asks of the special effects, the debug-line drawing
// and the target picking, which sit above it (quenlo/fx). The effects
// install their implementation at the module's load; until then, and after
// the unload, every call does nothing and answers 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ltbasedefs.h"

class IMessageReader;

class ISpecialFXService {
public:
    // Client shell start-up and shut-down: the special-effect manager.
    virtual void CreateManager() = 0;
    virtual void DestroyManager() = 0;
    // A new engine object's special-effect data, and an update of the data
    // of an object's effects.
    virtual void CreateFromMessage(HOBJECT object, IMessageReader* message) = 0;
    virtual void ReadUpdate(HOBJECT object, IMessageReader* message) = 0;
    // Once per frame; world exit; an engine object's removal; a lost device.
    virtual void Update() = 0;
    virtual void Clear() = 0;
    virtual void OnObjectRemoved(HOBJECT object) = 0;
    virtual void RestoreWaterTextures() = 0;
    // The water surfaces shown and the water shader used, from the video
    // options; the server hears whether its stand-in water must show.
    virtual void SetWaterDetail(uint32_t shown, uint32_t shader) = 0;
    // An animation of the object's model passed a string key of these words.
    virtual void OnModelKey(HOBJECT object, int32_t count, const char* const* words) = 0;
    // The near switches of the given objects go near, every other one far.
    virtual void SetNearSwitches(const HOBJECT* nearObjects, size_t count) = 0;
    // Inside the 3-D scene, once per frame.
    virtual void DrawDebugLines() = 0;
    // The server id of the next attack target, or 0.
    virtual uint64_t PickNextTarget() = 0;

protected:
    ~ISpecialFXService() = default;
};

void SetSpecialFXService(ISpecialFXService* service);
ISpecialFXService* GetSpecialFXService();
// Whether the effects installed theirs (the start-up reports it when not).
bool IsSpecialFXServiceInstalled();
