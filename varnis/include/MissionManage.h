// The player's quest list: the whole list the game server sends at entry and
// its changes afterwards, one entry per quest, told to the quest window as
// it changes; and the quest window's requests (cancel, query, query with a
// selection text) sent on to the game server.
#pragma once

#include "DataObject.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct QuestData;
struct QuestInfoEntry;

// The progress of one quest goal (16 bytes).
struct QuestCheckProgress {
    // Goal states.
    enum : uint32_t { kGoalRunning = 0, kGoalDone = 1, kGoalFailed = 2 };

    uint32_t nGoalType;  // iCheckType of the goal
    uint32_t nTargetId;  // what the goal counts (an item template for item goals)
    uint32_t nCount;     // how many are done so far
    uint32_t nGoalState; // kGoalRunning, kGoalDone or kGoalFailed
};
static_assert(offsetof(QuestCheckProgress, nGoalType) == 0);
static_assert(offsetof(QuestCheckProgress, nTargetId) == 4);
static_assert(offsetof(QuestCheckProgress, nCount) == 8);
static_assert(offsetof(QuestCheckProgress, nGoalState) == 12);

// One quest of the list. The client module reads it by position: the first
// 128 bytes are the quest record as the game server sends it, unchanged.
struct QuestEntry {
    static constexpr size_t kRecordSize = 128;
    static constexpr size_t kCheckCount = 6;
    // 0 while its goals are open, 1 when they are all done and it waits to
    // be handed in, 2 once handed in.
    enum : uint32_t { kStateRunning = 0, kStateCompletable = 1, kStateCompleted = 2 };

    uint32_t nValueA = 0;
    uint32_t nQuestId = 0;
    uint32_t nValueB = 0;
    uint32_t nState = 0;
    uint32_t nValueC = 0;
    uint32_t nCircleRound = 0;
    uint32_t nCircleQuestId = 0; // 0 when none
    QuestCheckProgress stChecks[kCheckCount] = {};
    uint32_t nValueD = 0;
    // Looked up when the entry is added; null for an unknown quest.
    const QuestData* pQuestData = nullptr;
    // The quest tracking window's own; the spec never changes it.
    uint32_t nClientFlag = 0;
};
static_assert(offsetof(QuestEntry, nValueA) == 0);
static_assert(offsetof(QuestEntry, nQuestId) == 4);
static_assert(offsetof(QuestEntry, nValueB) == 8);
static_assert(offsetof(QuestEntry, nState) == 12);
static_assert(offsetof(QuestEntry, nValueC) == 16);
static_assert(offsetof(QuestEntry, nCircleRound) == 20);
static_assert(offsetof(QuestEntry, nCircleQuestId) == 24);
static_assert(offsetof(QuestEntry, stChecks) == 28);
static_assert(sizeof(QuestCheckProgress) == 16);
static_assert(offsetof(QuestEntry, nValueD) == 124);
static_assert(offsetof(QuestEntry, pQuestData) == QuestEntry::kRecordSize);

class CMissionManage : public CDataObject {
public:
    enum : uint32_t { kOperationCancel = 1, kOperationQuery = 3 };
    enum : uint32_t { kListWhole = 0, kListChanges = 1 };
    // The selection text is read into a buffer of this size.
    static constexpr uint32_t kSelectTextBuffer = 128;

    CMissionManage();
    ~CMissionManage() override;

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Releases the list; the full-list flag keeps its value.
    void Reset() override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // --- client operations ---------------------------------------------------------
    // 1 after a whole list, 0 after a list of changes.
    virtual uint8_t GetQuestFlag();
    // Erases the first entry with the id and tells the client the id,
    // whether or not it was there.
    virtual void RemoveQuest(uint32_t questId);
    // The first entry with the id, or null.
    virtual QuestEntry* GetQuest(uint32_t questId);
    virtual std::vector<QuestEntry>* GetQuestList();
    virtual uint32_t GetQuestCount();

    // Asks the game server about the quest (operation 3, the query); 0 when
    // nothing was sent.
    int SendQuestOperate(uint32_t questId);

private:
    static std::span<const SpecRoute> Routes();

    int SendOperation(uint32_t questId, uint32_t operation);
    void AddQuest(const QuestInfoEntry& record);
    void UpdateQuests(const std::vector<QuestInfoEntry>& records);

    int OnCancel(IMessageReader* reader);
    int OnQuery(IMessageReader* reader);
    int OnQuerySelect(IMessageReader* reader);
    int OnQuestInfo(CPacketBuffer* buffer);
    int OnQuestCancelled(CPacketBuffer* buffer);
    int OnAcceptableQuests(CPacketBuffer* buffer);

    std::vector<QuestEntry> m_Quests;
    uint8_t m_bFullList = 0;
};
