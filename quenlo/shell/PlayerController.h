// The client's one controller of the local player: binds to the player's
// engine object, turns the movement keys into movement requests to the
// server shell, starts and stops following another player, sends
// click-to-move moves, keeps the guide arrows the server places and reacts to
// the movement notifications. It never moves the player itself: every move is
// a request to the server shell. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "ltbasedefs.h"

class IMessageReader;

// The movement keys of one frame: the engine's input commands 5 (forward),
// 6 (backward), 8 (right), 7 (left) and 9 (jump) as bits, and the sum of the
// camera's forward and right vectors they point along.
struct PlayerMoveInput {
    enum : uint32_t {
        kForward = 0x1,
        kBackward = 0x2,
        kRight = 0x4,
        kLeft = 0x8,
        kJump = 0x10,
        kMoveKeys = kForward | kBackward | kRight | kLeft,
    };
    uint32_t nCurrent = 0;
    uint32_t nPrevious = 0;
    LTVector vDirection;

    // Previous bits := current bits, then the bits and the direction of the
    // commands that are on now.
    void Poll();
};

class CPlayerController {
public:
    // The movement request {100, sub-id, vector[, value, value]}.
    enum : uint32_t {
        kMoveGroup = 100,
        kMoveDirection = 2,
        kMoveJump = 3,
        kMoveToTarget = 6,
        kMoveAlongFlightPath = 7,
    };

    // Made on first use (registering its Datalayer handlers); DestroyInstance
    // (module unload) frees it.
    static CPlayerController* GetInstance();
    static void DestroyInstance();

    // A non-null object also clears the jump state and player status 1036.
    void BindObject(HOBJECT object);
    HOBJECT GetObject() const { return m_hObject; }

    // Zero and the identity while unbound; the setters do nothing then.
    LTVector GetPosition() const;
    void SetPosition(const LTVector& position);
    LTRotation GetRotation() const;
    void SetModelRotation(const LTRotation& rotation);

    // The local player's flags in the game status manager.
    void SetPlayerFlag(uint32_t mask, bool value);
    bool HasPlayerFlag(uint32_t mask) const;

    void SendMoveCommand(uint32_t subId, const LTVector& vector);
    void StopMove();
    // 1 when the move was sent, 0 when a status or the stall refused it.
    int32_t MoveTo(int32_t firstValue, const LTVector& target, int32_t secondValue);

    // Nonzero when following started.
    int32_t StartFollow(uint64_t targetId);
    void StopFollow();
    // Leaving the world: no follow target, no pending flight text, no held
    // keys.
    void Reset();
    // The server stopped the following: no message, no request.
    void ClearFollowTarget() { m_nFollowTarget = 0; }
    uint64_t GetFollowTarget() const { return m_nFollowTarget; }

    // The movement step of every frame while the game window is active.
    void UpdateMoveInput();
    // The per-frame work of the shell's update: the arrows and the pending
    // flight text.
    void Update();
    void UpdateArrows();
    void PlayPendingFlightText();
    // Removes every arrow object.
    void ClearArrows();
    size_t GetArrowCount() const { return m_Arrows.size(); }
    bool GetJumpState() const { return m_bJumping; }
    int32_t GetPendingFlightId() const { return m_nPendingFlightId; }
    const PlayerMoveInput& GetMoveInput() const { return m_Input; }

    // Asks the server shell to show or hide the own player model.
    void SetPlayerModelVisible(int32_t visible);

    // The Datalayer handler.
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    bool IsMoveInputBlocked() const;
    bool IsObstacleAhead(const LTVector& direction) const;
    bool CanFollow(uint64_t targetId) const;

private:
    CPlayerController();
    ~CPlayerController();
    CPlayerController(const CPlayerController&) = delete;
    CPlayerController& operator=(const CPlayerController&) = delete;

    void OnOwnMovementStart();
    void StopAutoFight();
    void AddArrow(uint64_t targetId, const LTVector& target);
    void DelArrow(uint64_t targetId);
    uint64_t LocalPlayerId() const;

    struct Arrow {
        HOBJECT hObject = nullptr;
        LTVector vTarget;
        uint64_t nTargetId = 0;
    };

    PlayerMoveInput m_Input;
    std::vector<Arrow> m_Arrows;
    HOBJECT m_hObject = nullptr;
    uint64_t m_nFollowTarget = 0;
    bool m_bJumping = false;
    int32_t m_nPendingFlightId = -1;
    int32_t m_nFlightFrames = 0;
};
