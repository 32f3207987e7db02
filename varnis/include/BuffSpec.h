// The buff spec: the buffs of every game object the client knows, kept per
// object id in arrival order from the server's two buff messages, a copy of
// the local player's list with a mask of its "state" effects, and the
// request that cancels one of the player's buffs.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "BuffInfo.h"

class CPacketBuffer;

using BuffList = std::vector<CBuffInfo>;
using BuffMap = std::unordered_map<uint64_t, BuffList>;

class CBuffSpec : public CDataObject {
public:
    CBuffSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Empties the table and the player copy and clears the state mask.
    void Reset() override;
    void Clear() override { Reset(); }
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // --- getters, for the client and the game objects ---------------------------
    // Pointers stay valid until that object's list changes or the next reset.
    virtual const BuffList* GetPlayerBuffs();
    virtual const BuffList* GetObjectBuffs(uint64_t objectId);
    virtual const CBuffInfo* FindBuff(uint64_t objectId, uint32_t buffId);
    virtual const BuffMap& GetBuffMap();
    virtual int32_t HasBuffEffect(uint64_t objectId, uint32_t effectType);
    virtual int32_t CountBuffEffect(uint64_t objectId, uint32_t effectType);
    // The local player's state bit of the effect type (0 or 1).
    virtual int32_t HasBuffState(uint32_t effectType);
    virtual int32_t PlayerHasBuff(uint32_t buffId);

    // --- module commands ------------------------------------------------------------
    // Applies the entry to the object's list (made when absent).
    void ApplyBuffEntry(uint64_t objectId, const BUFF_ENTRY* entry);
    // Applies a removal of the buff.
    void RemoveBuffById(uint64_t objectId, uint32_t buffId);
    // Forgets the object's list without telling anybody; 1 when there was one.
    int32_t RemoveObjectBuffs(uint64_t objectId);

    // The state bit of an effect type: 1 to 9 for the mapped types, else 0.
    static uint32_t GetStateBit(uint32_t effectType);
    uint32_t GetStateMask() const { return m_nStateMask; }

private:
    static std::span<const SpecRoute> Routes();

    int OnCancelBuff(IMessageReader* reader);
    int OnClearBuffs(IMessageReader* reader);
    int OnCharBuffs(CPacketBuffer* buffer);
    int OnBuffUpdate(CPacketBuffer* buffer);

    void ApplyBuffChange(BuffList& list, uint64_t objectId, const BUFF_ENTRY& entry);
    void RefreshPlayerBuffs();

    BuffMap m_Buffs;
    BuffList m_PlayerBuffs;
    uint32_t m_nStateMask = 0;
};
