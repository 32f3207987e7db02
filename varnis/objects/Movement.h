// The movements a game object runs, as the object layer sees them: the
// movement interface, the per-object set of movements (players and mounts)
// and the switch from one movement to another. The movement types live in
// the movement layer, which installs the functions that make them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

class CGameObjectBase;
struct CMoveCommand;
struct LTVector;

class IMovement {
public:
    virtual ~IMovement() = default;
    // 1 point, 2 direction, 3 jump, 4 fly, 5 transmit, 6 auto path, 7 auto
    // fly, 8 rush, 9 NPC.
    virtual uint32_t GetMoveType() = 0;
    // Called right after a switch selected this movement.
    virtual void Activate() = 0;
    // Brings the movement to rest before another one takes over.
    virtual void Stop() = 0;
    // Whether the running movement may be replaced by one of that type now.
    virtual int32_t AllowSwitch(uint32_t newType) = 0;
    // 1 when started, 0 when refused (a refused command changes nothing).
    virtual int32_t Start(const CMoveCommand& command) = 0;
    // A further command while the movement runs; 1 or 0.
    virtual int32_t ApplyCommand(const CMoveCommand& command) = 0;
    // One update of the owner; 1 when it acted, 0 when there was nothing to
    // do.
    virtual int32_t Tick() = 0;
};

// One movement of each type for one owner, owned here.
class CMovementFactory {
public:
    CMovementFactory() = default;
    virtual ~CMovementFactory();
    CMovementFactory(const CMovementFactory&) = delete;
    CMovementFactory& operator=(const CMovementFactory&) = delete;

    // A value kept for the owner; no movement reads it.
    virtual void SetValue(uint32_t value) { m_nValue = value; }
    uint32_t GetValue() const { return m_nValue; }

    // The movement of that type, or null.
    IMovement* GetMovement(uint32_t moveType) const;
    // Enters the movement under its own type; one already there of that type
    // is deleted.
    void Add(IMovement* movement);

private:
    std::map<uint32_t, std::unique_ptr<IMovement>> m_Movements;
    uint32_t m_nValue = 0;
};

// The movement that runs after asking to switch 'current' to 'newType': the
// current one when it is of that type or refuses the switch; else the
// owner's movement of the new type, after 'current' was stopped and the new
// one activated; null (nothing stopped) when the owner has none.
IMovement* SwitchMovement(CGameObjectBase* owner, IMovement* current, uint32_t newType);

// What the movement layer installs at module load: the makers of a player's
// or mount's factory and of an NPC's movement, and the lookup of the AI
// volume an object is in.
struct MovementMakers {
    CMovementFactory* (*pMakeFactory)(CGameObjectBase* owner) = nullptr;
    IMovement* (*pMakeNpcMovement)(CGameObjectBase* owner) = nullptr;
    // The AI volume around the position (the hint first), or null.
    void* (*pFindVolumeNear)(const LTVector& position, void* hint) = nullptr;
};
void SetMovementMakers(const MovementMakers& makers);
const MovementMakers& GetMovementMakers();
// Null while nothing is installed.
CMovementFactory* CreateMovementFactory(CGameObjectBase* owner);
IMovement* CreateNpcMovement(CGameObjectBase* owner);
void* FindAIVolumeNear(const LTVector& position, void* hint);
