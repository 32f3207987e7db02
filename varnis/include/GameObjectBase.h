// PLACEHOLDER. The base of every game object, with the operations the server
// shell and its console commands call, doing nothing until the game objects
// are built.
#pragma once

#include <cstdint>

#include "ltbasedefs.h"

struct CMoveCommand;

class CGameObjectBase {
public:
    virtual ~CGameObjectBase() = default;
    virtual HOBJECT GetHandle() { return nullptr; }
    virtual void GetPosition(LTVector& position) { position = LTVector(); }
    virtual void MoveTo(const LTVector& position) { (void)position; }
    virtual void SetVisible(int32_t visible) { (void)visible; }
    virtual void StartMove(const CMoveCommand& command) { (void)command; }
    virtual void ApplyMoveCommand(const CMoveCommand& command) { (void)command; }
    virtual void StopSpellCast() {}
    // The spell caster's cast state; 5 keeps a cast through movement input.
    virtual int32_t GetCastState() { return 0; }
    virtual void GetDims(LTVector& dims) { dims = LTVector(); }
    // The spell request operation of the server-side player.
    virtual void RequestSpell(uint32_t spellId, uint64_t targetId) { (void)spellId; (void)targetId; }
    // Walking to a dropped item; 0 stops.
    virtual void WalkToItem(uint64_t itemId) { (void)itemId; }
    virtual void SetCasterFlag(bool set) { (void)set; }
    // The cosine between the view direction and the direction from the view
    // point to the object, and the distance to the main player, both kept
    // up to date by the object; they order the objects that are shown.
    virtual float GetViewFacing() { return 0.0f; }
    virtual float GetPlayerDistance() { return 0.0f; }
};

