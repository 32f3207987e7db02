// The novice guide spec: the player's active guides, the guides already done,
// the finished guides that wait to be claimed, the character's creation-day
// count and the quit dialog's flag; it owns the guide's trigger points and
// check points, which turn game and window events into guide requests.
//
// The client module reads the members up to the creation-day count by
// position: their order and widths are fixed.
#pragma once

#include "DataObject.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class ITriggerPoint;
class ITriggerCheckPoint;

// One check of a guide: its type and whether it is done (0 while open).
struct GuideCheck {
    uint32_t nCheckType = 0;
    uint32_t nDone = 0;
};

// One active guide, as the server lists it.
struct GuideEntry {
    uint32_t nValueA = 0;
    uint32_t nGuideId = 0; // the list key
    uint32_t nOrder = 0;   // sort key of SortGuidesByOrder
    uint32_t nState = 0;   // 1: finished, waiting to be claimed
    uint32_t nValueB = 0;
    uint32_t nValueC = 0;
    GuideCheck stChecks[4];
};
static_assert(sizeof(GuideEntry) == 56);
static_assert(offsetof(GuideEntry, nState) == 12);
static_assert(offsetof(GuideEntry, stChecks) == 24);

// The guides already done: guide n is done when bit (n mod 64) of word
// (n / 64) is set; ids of 2048 and above are never in the set.
struct GuideHistory {
    static constexpr uint32_t kGuideCount = 2048;

    uint32_t nValue = 0;
    alignas(8) uint64_t nWords[kGuideCount / 64] = {};

    bool IsDone(uint32_t guideId) const
    {
        return guideId < kGuideCount && (nWords[guideId / 64] >> (guideId % 64)) & 1;
    }
    void SetDone(uint32_t guideId)
    {
        if (guideId < kGuideCount)
            nWords[guideId / 64] |= uint64_t(1) << (guideId % 64);
    }
};
static_assert(sizeof(GuideHistory) == 264);
static_assert(offsetof(GuideHistory, nWords) == 8);

class CGuideManage : public CDataObject {
public:
    // The action numbers the module itself sends.
    enum : uint8_t { kActionOffer = 0, kActionCheckPassed = 2 };
    // The event the spec fires after every full guide list.
    static constexpr int32_t kTriggerGuideList = 3;
    enum : uint8_t { kListFull = 0, kListUpdate = 1 };
    static constexpr uint32_t kStateFinished = 1;

    CGuideManage();
    ~CGuideManage() override;

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // --- client operations, in slot order -------------------------------------------
    // By order value, then by guide id.
    virtual void SortGuides();
    virtual void SortGuidesById();
    virtual void SortGuidesByOrder();
    virtual const std::vector<GuideEntry>& GetGuideList();
    virtual const GuideHistory& GetGuideHistory();
    // The first entry with the id, or null.
    virtual const GuideEntry* GetGuide(uint32_t guideId);
    virtual int RequestGuideAction(uint32_t guideId, uint8_t action, uint32_t param);
    virtual int IsGuidePending(uint32_t guideId);
    // Removes the first occurrence only.
    virtual void RemovePendingGuide(uint32_t guideId);
    // Keeps the flag for the answer even when the send fails.
    virtual int RequestQuitDlgGuide(uint32_t value, uint8_t flag);
    // Offers an event to every point of its type; text is the event's text
    // (a window's shown state "1" or "0") or null.
    virtual int FireTriggerPoints(int32_t type, uint32_t p1, uint32_t p2, const char* text = nullptr);
    virtual int FireCheckPoints(int32_t type, uint32_t p1, uint32_t p2, const char* text = nullptr);
    // The days since the character was created; -1 until the server said.
    int32_t GetCreateDays() const { return m_nCreateDays; }

    // Tells the client to show a guide label.
    void NotifyGuideLabel(uint32_t labelId);

    // --- read by the client by position ---------------------------------------------
    std::vector<GuideEntry> m_Guides;
    GuideHistory m_History;
    std::vector<uint32_t> m_Pending; // finished after the full list, not yet claimed
    std::vector<ITriggerPoint*> m_TriggerPoints;     // owned
    std::vector<ITriggerCheckPoint*> m_CheckPoints;  // owned
    uint8_t m_byQuitDlgFlag = 1;
    int32_t m_nCreateDays = -1;

private:
    static std::span<const SpecRoute> Routes();

    void ReceiveFullList(const std::vector<GuideEntry>& entries);
    void ReceiveUpdate(const std::vector<GuideEntry>& entries);
    void MarkGuideDone(uint32_t guideId);
    GuideEntry* FindGuide(uint32_t guideId);

    int OnQuitDlgRequest(IMessageReader* reader);
    int OnGiveBuffRequest(IMessageReader* reader);
    int OnGuideActionRequest(IMessageReader* reader);
    int OnTransferRequest(IMessageReader* reader);
    int OnGuideInfo(CPacketBuffer* buffer);
    int OnGuideHistory(CPacketBuffer* buffer);
    int OnGuideOperate(CPacketBuffer* buffer);
    int OnCreateDays(CPacketBuffer* buffer);
    int OnQuitDlgResponse(CPacketBuffer* buffer);

    // Ids that were already finished when the full list arrived.
    std::vector<uint32_t> m_FinishedAtEntry;
};
