// PLACEHOLDER. The base of every game object, with the operations the server
// shell, its console commands and the specs call, doing nothing until the
// game objects are built.
#pragma once

#include <cstdint>

#include "ltbasedefs.h"

struct CMoveCommand;
struct CMoveState;
class IMessageReader;

// The kinds GetObjectKind answers.
enum EGameObjectKind : uint32_t {
    kObjectKindBase = 0, // items and talismans too
    kObjectKindPlayer = 1,
    kObjectKindOtherPlayer = 2,
    kObjectKindServerPlayer = 3,
    kObjectKindNpc = 4,
    kObjectKindActiveModel = 5,
    kObjectKindMount = 6,
    kObjectKindGuiPlayer = 7,
    kObjectKindGuiNpc = 8,
    kObjectKindAttachment = 9,
};

// PLACEHOLDER. An object's component; types 4 and 5 are the transform
// components.
class IComponent {
public:
    virtual ~IComponent() = default;
    virtual uint32_t GetComponentType() = 0;
};

class CGameObjectBase {
public:
    virtual ~CGameObjectBase() = default;
    virtual HOBJECT GetHandle() { return nullptr; }
    virtual void GetPosition(LTVector& position) { position = LTVector(); }
    virtual void MoveTo(const LTVector& position) { (void)position; }
    virtual void SetVisible(int32_t visible) { (void)visible; }
    virtual void SetShadow(bool shadow) { (void)shadow; }
    virtual uint32_t GetObjectKind() { return kObjectKindBase; }
    // The 64-bit id of the object's owner (attachments, mounts); 0 for none.
    virtual uint64_t GetOwnerId() { return 0; }
    virtual IComponent* GetComponent() { return nullptr; }
    // The record every movement of the object works on; null without one.
    virtual CMoveState* GetMoveState() { return nullptr; }
    // An object message by id: 0 refuses (asked with 118 before a queued
    // move is played).
    virtual int32_t OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message)
    {
        (void)messageId; (void)sender; (void)message;
        return 1;
    }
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
