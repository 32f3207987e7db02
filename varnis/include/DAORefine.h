// The partner refine spec: per character, the state of each refine furnace
// of its partner and the products waiting in them; the client's furnace
// operations and friend visits; furnace timers corrected for the time a
// message waited in the received-message queue.
#pragma once

#include "DataObject.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CPacketBuffer;
struct RefineFurnaceEntry;

// A furnace state record: the ten words of the server's furnace entry
// (RefineFurnaceEntry), in its order, by name. Words no description places
// keep a placeholder named after their word; nothing shows them.
struct RefineStateData {
    uint32_t nCharId = 0;         // the furnace's owner
    uint32_t nFurnaceKey = 0;     // the furnace within the owner's list
    uint32_t nItemTemplateId = 0; // the refined item; a product's third value when made from one
    uint32_t dwUnplaced3 = 0;     // a product's fourth value when made from one
    uint32_t dwUnplaced4 = 0;     // a kept entry does not carry it: 0
    uint32_t nState = 0;          // 0 idle, 1 to 3 refining, 4 finished, 5 emptied
    uint32_t dwUnplaced6 = 0;
    uint32_t nRemainingSeconds = 0; // left in the current phase when the record was made
    uint32_t nFlags = 0;          // the needs while refining: 0x1, 0x2, 0x4
    uint32_t dwUnplaced9 = 0;
    // Up to three further values; places without one are 0.
    uint32_t dwList[3] = {};

    // The record of a furnace entry as the server sent it.
    static RefineStateData From(const RefineFurnaceEntry& entry);

    uint32_t GetCharId() const { return nCharId; }
    uint32_t GetFurnaceKey() const { return nFurnaceKey; }
    uint32_t GetState() const { return nState; }
    uint32_t GetFlags() const { return nFlags; }
};
static_assert(offsetof(RefineStateData, nFurnaceKey) == 4);
static_assert(offsetof(RefineStateData, nItemTemplateId) == 8);
static_assert(offsetof(RefineStateData, nState) == 20);
static_assert(offsetof(RefineStateData, nRemainingSeconds) == 28);
static_assert(offsetof(RefineStateData, nFlags) == 32);
static_assert(offsetof(RefineStateData, dwList) == 40);
static_assert(sizeof(RefineStateData) == 52);

// A furnace's state as kept: the record (without its fifth value) and the
// millisecond tick at which its remaining time was last set.
struct CRefineState : RefineStateData {
    enum : uint32_t { kIdle = 0, kPhase1 = 1, kPhase3 = 3, kFinished = 4, kEmptied = 5 };

    CRefineState() = default;
    // Takes the record's values except the fifth and stamps the tick.
    explicit CRefineState(const RefineStateData& record) { Refresh(record); }
    virtual ~CRefineState() = default;
    CRefineState(const CRefineState&) = default;
    CRefineState& operator=(const CRefineState&) = default;

    virtual bool IsRefining();
    // The remaining seconds less the time since the stamp; negative once
    // the phase is over.
    virtual int64_t GetRemainingSeconds();

    void Refresh(const RefineStateData& record);
    void Stamp();

    uint32_t nTick = 0;
};

// The products of one furnace, in the server's order.
struct RefineProduct {
    uint32_t dwUnplaced0 = 0;
    uint32_t nFurnaceKey = 0;
    uint32_t nRefineId = 0;
    uint32_t nItemTemplateId = 0;
    uint32_t dwUnplaced4 = 0;
    // Six amounts each: naza, experience, product items 1 to 4.
    uint32_t dwProducts[6] = {};
    uint32_t dwGained[6] = {};
    uint32_t dwThird[6] = {};
    uint8_t byGained = 0;

    uint32_t GetFurnaceKey() const { return nFurnaceKey; }
};
static_assert(offsetof(RefineProduct, nFurnaceKey) == 4);
static_assert(offsetof(RefineProduct, nRefineId) == 8);
static_assert(offsetof(RefineProduct, nItemTemplateId) == 12);
static_assert(offsetof(RefineProduct, dwProducts) == 20);
static_assert(offsetof(RefineProduct, dwGained) == 44);
static_assert(offsetof(RefineProduct, dwThird) == 68);

struct RefineGainRecord {
    uint32_t nValue1 = 0;
    uint32_t nFurnaceKey = 0;
    uint8_t byValue3 = 0;
    uint32_t dwValues[6] = {};
};

class CDAORefine : public CDataObject {
public:
    // A result-0 operation response of this kind shortens the furnace's
    // remaining time.
    static constexpr uint32_t kOperationSpeedUp = 5;

    CDAORefine();

    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Empties both tables.
    void Reset() override;
    void Clear() override;

    virtual std::vector<CRefineState>* GetRefineState(uint32_t charId);
    virtual std::vector<RefineProduct>* GetRefineProducts(uint32_t charId);
    // Some product has a gained value and is not yet marked gained.
    virtual bool HasRefineProduct(uint32_t charId);
    virtual CRefineState* FindRefineState(uint64_t charId, uint32_t furnaceKey);
    virtual RefineProduct* FindRefineProduct(uint64_t charId, uint32_t furnaceKey);
    // The number of lists removed (0 or 1).
    virtual int RemoveRefineStates(uint32_t charId);
    virtual int RemoveRefineProducts(uint32_t charId);
    virtual int CountRefineStates(uint32_t charId, uint32_t state);

    // Drops the furnace's product; the others keep their order.
    void RemoveRefineProduct(uint64_t charId, uint32_t furnaceKey);

private:
    static std::span<const SpecRoute> Routes();

    int OnFriendVisit(IMessageReader* reader);
    int OnOperate(IMessageReader* reader);
    int OnOperateResponse(CPacketBuffer* buffer);
    int OnFurnaces(CPacketBuffer* buffer);
    int OnStateUpdate(CPacketBuffer* buffer);
    int OnProducts(CPacketBuffer* buffer);
    int OnProductGains(CPacketBuffer* buffer);
    int OnFurnaceReward(CPacketBuffer* buffer);

    // The state entry of the furnace, made (character id, key, the two
    // values, the state) when absent; then set to the state.
    void SetFurnaceState(uint64_t charId, const RefineProduct& product, uint32_t state);

    std::unordered_map<uint64_t, std::vector<CRefineState>> m_States;
    std::unordered_map<uint64_t, std::vector<RefineProduct>> m_Products;
};
