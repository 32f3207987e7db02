// The player's quest list.
#include "MissionManage.h"

#include <algorithm>
#include <cstring>

#include "ClientNotify.h"
#include "DataTemplate.h"
#include "InlMsg.h"
#include "NpcQuestMessages.h"
#include "ServerObjectMgr.h"
#include "SpecDispatcher.h"
#include "iltmessage.h"

namespace {

// Fills the entry's quest record from the received one; checks the server
// did not send stay zero.
void SetRecord(QuestEntry& entry, const QuestInfoEntry& record)
{
    // The words are positional. UpdateQuests reads the quest id from dwValues[1] as well, so a
    // change in this order has to be made there too. pQuestData is not written, so an update keeps
    // the template found when the quest was added.
    entry.nValueA = record.dwValues[0];
    entry.nQuestId = record.dwValues[1];
    entry.nValueB = record.dwValues[2];
    entry.nState = record.dwValues[3];
    entry.nValueC = record.dwValues[4];
    entry.nCircleRound = record.dwValues[5];
    entry.nCircleQuestId = record.dwValues[6];
    for (size_t i = 0; i < QuestEntry::kCheckCount; ++i) {
        const IntQuad& check = record.stQuads[i];
        entry.stChecks[i] = {check.nValue1, check.nValue2, check.nValue3, check.nValue4};
    }
    entry.nValueD = record.nValue;
}

using RecordImage = uint8_t[QuestEntry::kRecordSize];

void CopyRecord(const QuestEntry& entry, RecordImage& image)
{
    // Takes the first kRecordSize bytes of the entry as they lie in memory. The order of
    // QuestEntry's leading fields is therefore part of what the update notice carries.
    std::memcpy(image, &entry, QuestEntry::kRecordSize);
}

} // namespace

std::span<const SpecRoute> CMissionManage::Routes()
{
    using S = CMissionManage;
    // The constructor registers this table, and OnRequest and OnPacket dispatch from it, so a new
    // message needs only a row here and its handler. Packet rows join a packet id to the event id
    // under which it is handled.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_C2D_QUEST_CANCEL, &S::OnCancel),
        SpecRoute::Request(INLMSG_C2D_QUEST_QUERY, &S::OnQuery),
        SpecRoute::Request(INLMSG_C2D_QUEST_QUERY_SELECT, &S::OnQuerySelect),
        SpecRoute::Packet(QuestInfoMessage::kId, INLMSG_GS2C_QUEST_INFO_NOTIFY, &S::OnQuestInfo),
        SpecRoute::Packet(QuestChangeNotify::kId, INLMSG_GS2C_QUEST_CANCEL_NOTIFY, &S::OnQuestCancelled),
        SpecRoute::Packet(QuestQueryDataMessage::kId, INLMSG_GS2C_QUEST_QUERY_DATA, &S::OnAcceptableQuests),
    };
    return kRoutes;
}

CMissionManage::CMissionManage()
{
    RegisterRoutes(Routes());
}

CMissionManage::~CMissionManage() = default;

int CMissionManage::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CMissionManage::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

void CMissionManage::Reset()
{
    // Swapping with an empty vector gives the memory back, which clear() would not do. Entry
    // pointers handed out earlier are invalid afterwards.
    std::vector<QuestEntry>().swap(m_Quests);
}

// --- client operations -------------------------------------------------------------------

uint8_t CMissionManage::GetQuestFlag()
{
    // 1 after the server sent a whole list, 0 after it sent changes.
    return m_bFullList;
}

void CMissionManage::RemoveQuest(uint32_t questId)
{
    auto it = std::find_if(m_Quests.begin(), m_Quests.end(),
                           [questId](const QuestEntry& entry) { return entry.nQuestId == questId; });
    // An id that is not in the list erases nothing, but the removal notice still goes out.
    if (it != m_Quests.end())
        m_Quests.erase(it);
    CClientNotify(INLMSG_QUEST_REMOVE).U32(questId).Send();
}

QuestEntry* CMissionManage::GetQuest(uint32_t questId)
{
    // The result points into the vector, so it holds only until a quest is added or removed.
    for (QuestEntry& entry : m_Quests)
        if (entry.nQuestId == questId)
            return &entry;
    return nullptr;
}

std::vector<QuestEntry>* CMissionManage::GetQuestList()
{
    // This is the live list, not a copy; changes made through it are changes to the spec's own
    // state.
    return &m_Quests;
}

uint32_t CMissionManage::GetQuestCount()
{
    return uint32_t(m_Quests.size());
}

int CMissionManage::SendQuestOperate(uint32_t questId)
{
    // OnQuestInfo and OnQuestCancelled call this with quest id 0 to ask for the acceptable quests,
    // which come back to OnAcceptableQuests.
    return SendOperation(questId, kOperationQuery);
}

int CMissionManage::SendOperation(uint32_t questId, uint32_t operation)
{
    // The request carries the player's id, which only the object manager knows; without it nothing
    // is sent and the result is 0.
    if (!g_pServerObjectMgr)
        return 0;
    QuestOperateRequest message(CSpecDispatcher::kSlotGame, uint64_t(g_pServerObjectMgr->GetPlayerId()), questId,
                                operation, 0);
    return GetSpecDispatcher()->SendToGame(message);
}

// --- requests ------------------------------------------------------------------------------

int CMissionManage::OnCancel(IMessageReader* reader)
{
    // This only asks the server. The entry stays in the list, also when OnQuestCancelled reports
    // the answer; RemoveQuest is what takes out a single quest.
    SendOperation(ReadRequestU32(reader), kOperationCancel);
    return 1;
}

int CMissionManage::OnQuery(IMessageReader* reader)
{
    SendOperation(ReadRequestU32(reader), kOperationQuery);
    return 1;
}

int CMissionManage::OnQuerySelect(IMessageReader* reader)
{
    // Filled with zeros so that a missing reader leaves an empty string and not stray bytes.
    char text[kSelectTextBuffer] = {};
    if (reader)
        reader->ReadString(text, sizeof(text));
    if (!g_pServerObjectMgr)
        return 1;
    QuestQuerySelect message(CSpecDispatcher::kSlotGame, uint64_t(g_pServerObjectMgr->GetPlayerId()), text);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

// --- messages: one cut short changes nothing and tells nobody -------------------------------

void CMissionManage::AddQuest(const QuestInfoEntry& record)
{
    QuestEntry entry;
    // Must come before the template lookup, which uses the quest id it fills in.
    SetRecord(entry, record);
    // May be null when the templates are not loaded, so users of the entry have to check it.
    entry.pQuestData = g_pDataTemplate ? g_pDataTemplate->GetQuestData(entry.nQuestId) : nullptr;
    // Appended before the notice, so a listener can already find the quest through GetQuest.
    m_Quests.push_back(entry);
    CClientNotify(INLMSG_S2C_ADD_QUEST).U32(entry.nQuestId).Send();
}

void CMissionManage::UpdateQuests(const std::vector<QuestInfoEntry>& records)
{
    for (const QuestInfoEntry& record : records) {
        // A changed quest that is not in the list yet is added instead. It then gets the add
        // notice, with no update notice and no finished notice.
        QuestEntry* entry = GetQuest(record.dwValues[1]);
        if (!entry) {
            AddQuest(record);
            continue;
        }
        RecordImage before;
        // The image and the old state have to be taken now, because SetRecord overwrites the entry
        // in place.
        CopyRecord(*entry, before);
        const uint32_t oldState = entry->nState;
        SetRecord(*entry, record);
        // Only the step into the completed state counts, so a completed quest that is sent again
        // does not announce itself twice. The quest also needs a template of category 0.
        if (entry->pQuestData && entry->pQuestData->iCategory == 0 && oldState != QuestEntry::kStateCompleted &&
            entry->nState == QuestEntry::kStateCompleted)
            CSpecDispatcher::NotifyClient(INLMSG_QUEST_FINISHED);
        RecordImage after;
        CopyRecord(*entry, after);
        // Listeners get the record before and after the change and can compare them. The sizes are
        // given in bits, hence the factor 8.
        CClientNotify(INLMSG_S2C_UPDATE_QUEST)
            .U32(entry->nQuestId)
            .Data(before, QuestEntry::kRecordSize * 8)
            .Data(after, QuestEntry::kRecordSize * 8)
            .Send();
    }
}

int CMissionManage::OnQuestInfo(CPacketBuffer* buffer)
{
    if (!buffer)
        return 0;
    QuestInfoMessage message(buffer);
    // Checked before the list is cleared, so a damaged message cannot empty it.
    if (!message.IsValid())
        return 1;
    if (message.nMode == kListWhole) {
        // The order matters to listeners: they see an empty list at the init notice, then one add
        // notice per quest, then the finish notice.
        m_Quests.clear();
        CSpecDispatcher::NotifyClient(INLMSG_S2C_QUEST_INIT);
        // Makes room for all entries at once, so the vector does not move while the quests are
        // added.
        m_Quests.reserve(message.vQuests.size());
        for (const QuestInfoEntry& record : message.vQuests)
            AddQuest(record);
        CSpecDispatcher::NotifyClient(INLMSG_S2C_FINISH_INIT);
        // Records which kind of list came last; GetQuestFlag hands it out.
        m_bFullList = 1;
    } else if (message.nMode == kListChanges) {
        UpdateQuests(message.vQuests);
        m_bFullList = 0;
    }
    // What the player can take now arrives as the answer.
    SendQuestOperate(0);
    return 1;
}

int CMissionManage::OnQuestCancelled(CPacketBuffer* buffer)
{
    if (!buffer)
        return 0;
    QuestChangeNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // Only the low byte of the state is passed on: 0x102 goes out as 2.
    CClientNotify(INLMSG_S2C_QUEST_CANCEL).U32(message.nQuestId).Bits(message.nState & 0xFF, 8).Send();
    SendQuestOperate(0);
    return 1;
}

int CMissionManage::OnAcceptableQuests(CPacketBuffer* buffer)
{
    if (!buffer)
        return 0;
    QuestQueryDataMessage message(buffer);
    if (!message.IsValid())
        return 1;
    // The ids are handed straight to listeners and not kept in the spec. The count goes first, so
    // an empty list is sent as a single 0.
    CClientNotify notify(INLMSG_ACCEPTABLE_QUEST_LST);
    notify.U32(uint32_t(message.vQuestIds.size()));
    for (uint32_t questId : message.vQuestIds)
        notify.U32(questId);
    notify.Send();
    return 1;
}
