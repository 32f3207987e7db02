// The arena match's member list: which players take part, on which side and
// in which state, as the server reports them. Whenever the list changes or a
// member's object (or a companion it owns) appears, the server is asked to
// sign each member as friend or enemy of the local player. One instance
// lives while the game screens exist; main thread only.
#pragma once

#include <cstdint>
#include <vector>

class IMessageReader;

struct TussleMember {
    uint64_t nObjectId; // server id of the member's player object
    uint32_t nSide;
    uint32_t nState; // 2: active in the match
};

class CTussleStateMgr {
public:
    static constexpr uint32_t kActiveState = 2;
    static constexpr int32_t kNoSide = -1;

    CTussleStateMgr();
    ~CTussleStateMgr();
    CTussleStateMgr(const CTussleStateMgr&) = delete;
    CTussleStateMgr& operator=(const CTussleStateMgr&) = delete;

    // 1 for the events it handles, 0 otherwise.
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    void Clear();
    // Overwrites the member whose id is the entry's low 32 bits (with a zero
    // high word), or appends the entry.
    void Upsert(const TussleMember& entry);
    // The local player's side, or kNoSide while the player is not listed.
    int32_t GetLocalSide() const;
    // An active member of another side than the local player's.
    bool IsEnemy(uint32_t objectId) const;
    void OnObjectAppear(IMessageReader* reader);
    // {6, INLMSG_PLAY_TUSSLE_SIGN, u32 object id, 1 bit enemy}.
    static bool SendTussleSign(uint32_t objectId, bool enemy);

    bool IsInArena() const { return m_bInArena; }
    const std::vector<TussleMember>& GetMembers() const { return m_Members; }

private:
    const TussleMember* Find(uint32_t objectId) const;

    bool m_bInArena = false;
    std::vector<TussleMember> m_Members;
};

// The list while the world screen exists (it makes and destroys it).
extern CTussleStateMgr* g_pTussleStateMgr;
