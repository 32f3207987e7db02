// The NPC talk spec: creates NPC objects when the server announces them,
// forwards their animations, move modes and attribute updates to the game
// objects, keeps the players that own each NPC, turns quest states into
// client notifications, shows and closes conversation pages and sends the
// player's talk requests and page selections.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CPacketBuffer;

class CNpcSpec : public CDataObject {
public:
    CNpcSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // True when the NPC has no owner entry or the player is among its owners.
    virtual bool NpcListContains(uint64_t npcId, uint64_t playerId);
    // 1: no owner entry, or the local player owns it; 0: an empty owner
    // list; -1: only other players own it.
    virtual int32_t GetNpcOwnerState(uint64_t npcId);

    // Asks the server to talk to the NPC; 0 (nothing sent) for an unknown
    // NPC or one that does not talk.
    int RequestNpcTalk(uint64_t npcId);
    // Takes the first equal owner off the NPC's list and drops the entry when
    // the list is then empty.
    void RemoveNpcOwner(uint64_t npcId, uint64_t playerId);
    // Quest states 1, 3 and 4 of a known NPC show its mark; any other state
    // removes it.
    void NotifyNpcQuestState(uint64_t npcId, int32_t state);

private:
    static std::span<const SpecRoute> Routes();

    int OnTalkSelect(IMessageReader* reader);
    int OnNpcInfo(CPacketBuffer* buffer);
    int OnPlayAction(CPacketBuffer* buffer);
    int OnChangeMoveMode(CPacketBuffer* buffer);
    int OnNpcInfoUpdate(CPacketBuffer* buffer);
    int OnOwners(CPacketBuffer* buffer);
    int OnSelectTargetNotice(CPacketBuffer* buffer);
    int OnShowPage(CPacketBuffer* buffer);
    int OnClosePage(CPacketBuffer* buffer);

    std::unordered_map<uint64_t, std::vector<uint64_t>> m_Owners;
};
