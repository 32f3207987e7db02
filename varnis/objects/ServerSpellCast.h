// The main player's spell caster: it takes the client's spell requests,
// holds one back while a chant, an attack animation or a short cool-down
// still runs (the cast cache), walks the player into range first when asked,
// sends the cast request through the player spec, and follows the server's
// chant, start and failure notices. Two timers on the module's timer list
// drive it: the cache timer sends the held request, the animation timer ends
// the attack animation.
#pragma once

#include <cstdint>

#include "SpellCastPlayer.h"

class CTimer;

// The client's spell request as the caster takes it.
struct SpellRequestRecord {
    uint32_t nSpellId = 0;
    uint32_t nUnused = 0;
    // 0: no target.
    uint64_t nTargetId = 0;
};

class TServerSpellCast : public TPlayerSpellCast {
public:
    // No cached spell.
    static constexpr uint32_t kNoCachedSpell = 0xFFFFFFFFu;

    TServerSpellCast();
    ~TServerSpellCast() override;
    TServerSpellCast(const TServerSpellCast&) = delete;
    TServerSpellCast& operator=(const TServerSpellCast&) = delete;

    void OnChantStart(const IntonateRecord& record) override;
    void OnChantEnd(const IntonateRecord& record) override;
    void OnSpellStart(const SpellActionRecord& record) override;
    // The notice's own target and spell play no part; reasons 20 and 21 also
    // forget the requested spell and target.
    void OnSpellCastFailed(uint32_t targetIdLow, uint32_t targetIdHigh, uint32_t spellId,
                           uint32_t reason) override;
    int32_t Update() override;
    void OnAnimTimeOut() override;
    // Halts the player and plays the chant key unless an attack animation
    // still runs (0 then).
    int32_t PlayChantKeys() override;
    // Starts the player's path to the target position unless the option
    // word keeps it moving; 1 when the path started.
    int32_t MoveToTarget() override;
    // Runs the animation timer for the duration (a third of it for a
    // three-hit action, restarted for each further hit).
    void SetupCastTiming(uint32_t behaveType, uint32_t duration) override;
    void Reset() override;

    // 1 when the request was taken (sent, cached or kept for later), 0 when
    // refused: a targeted spell without a target (system message 12019), a
    // spell without a template or a buff state that forbids it.
    virtual int32_t RequestSpell(const SpellRequestRecord& record);
    // Forgets everything: the player died.
    virtual void StopCast();
    // Walks towards the record's target until the spell's range is reached,
    // then sends the request (waits for a landing first).
    virtual void ApproachAndCast(const SpellActionRecord& record);
    // A failure notice with reason 3 (the target dodged, was missed or did
    // not react).
    virtual void FailCast(uint32_t targetIdLow, uint32_t targetIdHigh, uint32_t spellId);
    // Sends the requested spell at the requested target.
    virtual int32_t _RequestCastSpell();

    // 1 when the request went to the server (state 4), 0 without a player or
    // a template for the spell.
    int32_t SendCastRequest(uint64_t targetId, uint32_t spellId);
    // False while a buff state forbids the spell.
    bool CanCast(uint32_t spellId);
    // True while a buff state takes the player's control away.
    bool IsControlBlocked();
    // INLMSG_AUTOFIGHT_SPELLSTATE with the value while the auto fight runs.
    void NotifyAutoFightState(uint32_t value);
    // The ms a finished chant has run past its duration; 0 while it runs or
    // when none is recorded.
    uint32_t GetChantOverrun() const;

    // Set while the player's auto battle is on.
    void SetAutoFight(bool on) { m_bAutoFight = on ? 1 : 0; }
    bool IsAutoFight() const { return m_bAutoFight != 0; }
    bool IsRepeating() const { return m_bRepeat != 0; }
    uint32_t GetCachedSpell() const { return m_nCachedSpell; }
    uint64_t GetCachedTarget() const { return m_nCachedTarget; }
    CTimer* GetCacheTimer() const { return m_pCacheTimer; }
    CTimer* GetAnimTimer() const { return m_pAnimTimer; }
    // Forgets the request held back in the cache (the player's queued spell
    // request): nothing is sent when the cache timer runs out.
    void ClearCachedRequest();

private:
    void CacheRequest(uint64_t targetId, uint32_t spellId);
    void StartCacheSpellTimer(uint32_t delay);
    void OnTimerCacheTimeout(CTimer* timer);
    void ProcessCacheSpell();
    void OnAnimTimer(CTimer* timer);
    void ForgetChant();
    // The auto-path command that ends the approach where the player stands.
    void StopApproach();
    int32_t UpdateApproach();
    // The segment from the player to the target meets nothing but the target.
    bool IsTargetInSight(CGameObjectBase* target);
    uint32_t GetCooldownRemaining(uint32_t spellId) const;

    uint32_t m_nCachedSpell = kNoCachedSpell;
    uint64_t m_nCachedTarget = ~uint64_t(0);
    CTimer* m_pCacheTimer = nullptr;
    // The last request was a default spell, to be repeated.
    uint8_t m_bRepeat = 0;
    uint8_t m_bAutoFight = 0;
    CTimer* m_pAnimTimer = nullptr;
    // Seconds (timeGetTime / 1000) of the last cast request sent.
    uint32_t m_nRequestTime = 0;
    uint32_t m_nChantSpell = kNoCachedSpell;
    uint32_t m_nChantStart = 0;
    uint32_t m_nChantDuration = 0;
};
