// What the client shell asks of the client effects, which are built above
// it: the effect database with the world's effect instances, their frame
// work and the effect messages of objects, and the interface effects. The
// effects install their implementation when the module loads; the start-up
// reports it when it is missing.
#pragma once

#include <cstdint>
#include <vector>

#include "ltbasedefs.h"

class IMessageReader;
struct FxInstance;

class IClientFXService {
public:
    // The effect database and the world's instance manager, made with the
    // game systems; false when the database could not be read.
    virtual bool CreateWorldFX() = 0;
    virtual void DestroyWorldFX() = 0;
    // Reads the effect database again, keeping the detail level; false when
    // it could not be read.
    virtual bool ReloadDatabase() = 0;

    // The world's effects: camera, per-frame update and render, the effect
    // messages of objects (the id read from the message, or given with the
    // body that follows it), an object that leaves, world exit.
    virtual void SetWorldCamera(HOBJECT camera) = 0;
    virtual void UpdateWorldFX(bool active) = 0;
    virtual void RenderWorldFX(bool active) = 0;
    virtual void OnEffectMessage(HOBJECT object, IMessageReader* message) = 0;
    virtual void OnEffectMessageId(uint8_t id, HOBJECT object, IMessageReader* message) = 0;
    virtual void RemoveFxOfObject(HOBJECT object) = 0;
    virtual void ClearWorldFX() = 0;
    // The effects on an object that another owner (a model picture) draws
    // with its own camera: their update for that camera; their instances and
    // the engine objects to draw (the effects' objects, then the object's
    // attachments) appended, taken out of the world's own rendering; one
    // instance prepared for the camera.
    virtual void UpdateFxOfObject(HOBJECT object, HOBJECT camera) = 0;
    virtual void CollectFxOfObject(HOBJECT object, std::vector<FxInstance*>& instances,
                                   std::vector<HOBJECT>& objects) = 0;
    virtual void RenderFxInstance(FxInstance* instance, HOBJECT camera) = 0;
    // Plays a group, started, following the parent when there is one, else
    // at the place given; the last value rides in the request's last
    // pass-through word (a floating number's digit takes its offset there).
    virtual void PlayFx(const char* name, uint32_t flags, HOBJECT parent, const LTVector& position,
                        const LTRotation& rotation, uint32_t lastPassThrough = 0) = 0;
    // The view distance: a level kept and applied, a level applied for a
    // while, the kept level again.
    virtual void SetViewDistanceLevel(int32_t level) = 0;
    virtual void ApplyViewDistanceLevel(int32_t level) = 0;
    virtual void RestoreViewDistance() = 0;
    virtual int32_t GetDetailLevel() = 0;
    virtual void SetDetailLevel(int32_t level) = 0;

    // The interface effects: start-up, the frame's rendering after the
    // world, world exit, engine termination, and the sections of
    // "hud\fx.ini" under a prefix.
    virtual bool InitInterfaceFX() = 0;
    virtual void RenderInterfaceFX() = 0;
    virtual void TermInterfaceFX() = 0;
    virtual void ShutdownInterfaceFX() = 0;
    virtual bool LoadFxSection(const char* prefix) = 0;
    // Creates a named interface effect at a screen point (pixels x and y, a
    // depth in front of the interface camera); null when it is not made.
    virtual FxInstance* CreateInterfaceFXAt(const char* name, const LTVector& screenPoint) = 0;

protected:
    ~IClientFXService() = default;
};

// Null until the effects install theirs.
IClientFXService* GetClientFXService();
void SetClientFXService(IClientFXService* service);

// Plays a named interface effect at a preset place: placement 1 at (screen
// width / 2, 150), 0 at (screen width / 4, 250), others at (0, 0); depth in
// front of the interface camera. Null for a null name or without effects.
FxInstance* PlayInterfaceFX(const char* name, int32_t placement, float depth);
