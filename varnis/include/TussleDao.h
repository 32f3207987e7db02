// The tussle, a queued team fight: relays the queue, entry, exit, scoreboard
// and result messages to the client, keeps the state of every member it hears
// of, marks the members' sides with effects and sends the player's requests
// to leave the queue or the fight.
#pragma once

#include "DataObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A member's state; also the payload of INLMSG_TUSSLE_MEM_STATE.
struct TussleMemberEntry {
    uint32_t nIdLow;
    uint32_t nIdHigh;
    uint32_t nSign;
    uint32_t nState;
};
static_assert(sizeof(TussleMemberEntry) == 16);

class CTussleDao : public CDataObject {
public:
    // Member states that take a member out of the fight.
    static constexpr uint32_t kStateOut = 3;
    static constexpr uint32_t kStateGone = 4;
    // What TussleOperateRequest asks.
    static constexpr uint32_t kQuitQueue = 1;
    static constexpr uint32_t kQuitTussle = 2;
    static constexpr int32_t kCompanionKind = 6;
    static constexpr const char* kSignAxe = "PVP_futou";
    static constexpr const char* kSignSword = "PVP_jian";

    CTussleDao();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;

    const std::vector<TussleMemberEntry>& GetMembers() const { return m_Members; }

private:
    static std::span<const SpecRoute> Routes();

    int OnQuitQueue(IMessageReader* reader);
    int OnQuitTussle(IMessageReader* reader);
    int OnPlaySign(IMessageReader* reader);
    int OnRegister(CPacketBuffer* buffer);
    int OnUncomplete(CPacketBuffer* buffer);
    int OnIgnored(CPacketBuffer* buffer);
    int OnExit(CPacketBuffer* buffer);
    int OnResult(CPacketBuffer* buffer);
    int OnInfo(CPacketBuffer* buffer);
    int OnInfoUpdate(CPacketBuffer* buffer);
    int OnMemberState(CPacketBuffer* buffer);

    std::vector<TussleMemberEntry> m_Members;
};
