// The novice guide spec.
#include "GuideManage.h"

#include <algorithm>
#include <cstring>

#include "CharNoticeMessages.h"
#include "ClientNotify.h"
#include "GuideEmotionMessages.h"
#include "GuideTrigger.h"
#include "InlMsg.h"
#include "MovementMessages.h"
#include "SpecDispatcher.h"

namespace {

// The position in dwValues fixes the meaning of each number, so this mapping has to follow the
// message layout. ReceiveFullList and ReceiveUpdate both work on entries built here.
GuideEntry ToGuideEntry(const GuideInfoEntry& received)
{
    GuideEntry entry;
    entry.nValueA = received.dwValues[0];
    entry.nGuideId = received.dwValues[1];
    entry.nOrder = received.dwValues[2];
    entry.nState = received.dwValues[3];
    entry.nValueB = received.dwValues[4];
    entry.nValueC = received.dwValues[5];
    for (size_t i = 0; i < 4; ++i) {
        entry.stChecks[i].nCheckType = received.stPairs[i].nId;
        entry.stChecks[i].nDone = received.stPairs[i].nValue;
    }
    return entry;
}

bool Contains(const std::vector<uint32_t>& ids, uint32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void NotifyGuide(uint32_t eventId, uint32_t guideId)
{
    CClientNotify(eventId).U32(guideId).Send();
}

} // namespace

// The constructor registers these rows and OnPacket dispatches by them, while OnRequest also
// searches them itself before routing.
std::span<const SpecRoute> CGuideManage::Routes()
{
    using S = CGuideManage;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_CLIENT_QUIT_DLG_REQUEST, &S::OnQuitDlgRequest),
        SpecRoute::Request(INLMSG_CLIENT_QUIT_DLG_GIVE_BUFF_REQUEST, &S::OnGiveBuffRequest),
        SpecRoute::Request(INLMSG_CLIENT_QUIT_DLG_TRANSFER_REQUEST, &S::OnTransferRequest),
        SpecRoute::Request(INLMSG_C2S_GUIDE_REQUEST_ACTION, &S::OnGuideActionRequest),
        SpecRoute::Packet(GuideInfoNotify::kId, INLMSG_GS2C_GUIDE_INFO_NOTIFY, &S::OnGuideInfo),
        SpecRoute::Packet(GuideHistoryNotify::kId, INLMSG_GS2C_GUIDE_HISTORY_NOTIFY, &S::OnGuideHistory),
        SpecRoute::Packet(GuideOperateNotify::kId, INLMSG_GS2C_GUIDE_OPERATE_NOTIFY, &S::OnGuideOperate),
        SpecRoute::Packet(NotifyCharCreateDayAmount::kId, INLMSG_S2C_GUIDE_ONLINE_SURPRISE_CREATE_DAY,
                          &S::OnCreateDays),
        SpecRoute::Packet(ClientQuitDlgGuideResponse::kId, INLMSG_CLIENT_QUIT_DLG_RESPONSE, &S::OnQuitDlgResponse),
    };
    return kRoutes;
}

CGuideManage::CGuideManage()
{
    // One default point is made per type. A type that no point accepts is ignored by
    // FireTriggerPoints, so new types have to be added here.
    for (int32_t type : {3, 102, 103, 104, 105, 87, 51})
        m_TriggerPoints.push_back(new CDefaultTriggerPoint(type));
    // FireCheckPoints walks this list from front to back, so the order here is the order in which
    // matching check points fire.
    m_CheckPoints = {
        new CGuiTriggerCheckPoint(),   new CWasdTriggerCheckPoint(),      new CIconTriggerCheckPoint(),
        new CMouseTriggerCheckPoint(), new CEquipTriggerCheckPoint(),     new CDefaultTriggerCheckPoint(23),
        new CDefaultTriggerCheckPoint(25),
    };
    RegisterRoutes(Routes());
}

// The object owns the points made in its constructor. They are deleted through their interface
// types, which therefore need virtual destructors.
CGuideManage::~CGuideManage()
{
    for (ITriggerPoint* point : m_TriggerPoints)
        delete point;
    for (ITriggerCheckPoint* point : m_CheckPoints)
        delete point;
}

int CGuideManage::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    // Finds out first whether the request belongs here, so an unknown one gives 1 without reaching
    // RouteRequest. The kind is tested too because packet rows also carry event ids.
    for (const SpecRoute& route : Routes())
        if (route.kind == SpecRoute::kRequest && route.eventId == eventId)
            return RouteRequest(Routes(), eventId, reader);
    return 1;
}

int CGuideManage::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    // Stops a missing buffer before any handler builds a message from it.
    if (!buffer)
        return 0;
    return RoutePacket(Routes(), eventId, buffer);
}

// --- client operations -------------------------------------------------------------------

void CGuideManage::SortGuides()
{
    // The guide id breaks ties, which makes the result repeatable. Order and id pairs (2,7),
    // (1,9), (2,3) become (1,9), (2,3), (2,7).
    std::sort(m_Guides.begin(), m_Guides.end(), [](const GuideEntry& a, const GuideEntry& b) {
        return a.nOrder != b.nOrder ? a.nOrder < b.nOrder : a.nGuideId < b.nGuideId;
    });
}

void CGuideManage::SortGuidesById()
{
    std::sort(m_Guides.begin(), m_Guides.end(),
              [](const GuideEntry& a, const GuideEntry& b) { return a.nGuideId < b.nGuideId; });
}

// Guides with equal order may end up in any sequence, as std::sort is not stable; SortGuides
// settles such ties by id.
void CGuideManage::SortGuidesByOrder()
{
    std::sort(m_Guides.begin(), m_Guides.end(),
              [](const GuideEntry& a, const GuideEntry& b) { return a.nOrder < b.nOrder; });
}

const std::vector<GuideEntry>& CGuideManage::GetGuideList()
{
    return m_Guides;
}

const GuideHistory& CGuideManage::GetGuideHistory()
{
    return m_History;
}

// The pointer leads into m_Guides. Sorting, adding, removing or receiving a full list can leave it
// dangling or on another guide, so it should not be kept.
const GuideEntry* CGuideManage::GetGuide(uint32_t guideId)
{
    return FindGuide(guideId);
}

GuideEntry* CGuideManage::FindGuide(uint32_t guideId)
{
    for (GuideEntry& entry : m_Guides)
        if (entry.nGuideId == guideId)
            return &entry;
    return nullptr;
}

// The message type shares its name with this method, so the leading :: is needed to reach the
// type. The local list is not changed; that waits for the server's answer.
int CGuideManage::RequestGuideAction(uint32_t guideId, uint8_t action, uint32_t param)
{
    ::RequestGuideAction message(CSpecDispatcher::kSlotGame, guideId, action, param);
    return GetSpecDispatcher()->SendToGame(message);
}

// Pending guides are those reported finished by an update and not yet removed through
// RemovePendingGuide or cleared by a full list.
int CGuideManage::IsGuidePending(uint32_t guideId)
{
    return Contains(m_Pending, guideId) ? 1 : 0;
}

// After removal, another finished update for the same guide makes it pending again and can
// announce it again. An id that is not pending is ignored.
void CGuideManage::RemovePendingGuide(uint32_t guideId)
{
    auto it = std::find(m_Pending.begin(), m_Pending.end(), guideId);
    if (it != m_Pending.end())
        m_Pending.erase(it);
}

int CGuideManage::RequestQuitDlgGuide(uint32_t value, uint8_t flag)
{
    // The flag is not sent to the server. It is kept for OnQuitDlgResponse, so a second request
    // before the answer overwrites it.
    m_byQuitDlgFlag = flag;
    ClientQuitDlgGuideRequest message(CSpecDispatcher::kSlotGame, value);
    return GetSpecDispatcher()->SendToGame(message);
}

// Every matching point fires, not just the first, and the return value is 1 even if none matched.
int CGuideManage::FireTriggerPoints(int32_t type, uint32_t p1, uint32_t p2, const char* text)
{
    for (ITriggerPoint* point : m_TriggerPoints)
        if (point->IsTriggerType(type))
            point->Trigger(p1, p2, text);
    return 1;
}

int CGuideManage::FireCheckPoints(int32_t type, uint32_t p1, uint32_t p2, const char* text)
{
    for (ITriggerCheckPoint* point : m_CheckPoints)
        if (point->IsTriggerType(type))
            point->Trigger(p1, p2, text);
    return 1;
}

void CGuideManage::NotifyGuideLabel(uint32_t labelId)
{
    CClientNotify(INLMSG_ADD_GUIDE_LABEL).U32(labelId).Send();
}

// --- requests ----------------------------------------------------------------------------

int CGuideManage::OnQuitDlgRequest(IMessageReader* reader)
{
    const uint32_t value = ReadRequestU32(reader);
    const uint32_t flag = ReadRequestU32(reader, 1);
    return RequestQuitDlgGuide(value, uint8_t(flag));
}

int CGuideManage::OnGuideActionRequest(IMessageReader* reader)
{
    // Each field is read into its own local because C++ does not fix the order in which call
    // arguments are evaluated, and the reads must follow the order of the request.
    const uint32_t guideId = ReadRequestU32(reader);
    const uint32_t action = ReadRequestU32(reader, 8);
    const uint32_t param = ReadRequestU32(reader);
    return RequestGuideAction(guideId, uint8_t(action), param);
}

int CGuideManage::OnGiveBuffRequest(IMessageReader* reader)
{
    GiveBuffRequest message(CSpecDispatcher::kSlotGame, ReadRequestU32(reader));
    return GetSpecDispatcher()->SendToGame(message);
}

int CGuideManage::OnTransferRequest(IMessageReader* reader)
{
    QuitTransferRequest message(CSpecDispatcher::kSlotGame, ReadRequestU32(reader));
    return GetSpecDispatcher()->SendToGame(message);
}

// --- messages: a message cut short changes nothing and tells nobody ----------------------

int CGuideManage::OnGuideInfo(CPacketBuffer* buffer)
{
    GuideInfoNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // Stored before the mode is checked, so the day count is taken even from a message whose list
    // is then ignored.
    m_nCreateDays = int32_t(message.nCreateDays);
    if (message.byMode != kListFull && message.byMode != kListUpdate)
        return 1;
    std::vector<GuideEntry> entries;
    entries.reserve(message.vGuides.size());
    for (const GuideInfoEntry& received : message.vGuides)
        entries.push_back(ToGuideEntry(received));
    if (message.byMode == kListFull)
        ReceiveFullList(entries);
    else
        ReceiveUpdate(entries);
    return 1;
}

void CGuideManage::ReceiveFullList(const std::vector<GuideEntry>& entries)
{
    // Everything tied to the old list goes, history included, before the client is told to clear.
    // The new list is stored only after that notice, and the trigger and the finish notice follow
    // once it is complete.
    m_Guides.clear();
    m_Pending.clear();
    m_FinishedAtEntry.clear();
    m_History = GuideHistory{};
    CSpecDispatcher::NotifyClient(INLMSG_S2C_GUIDE_CLEAR);
    m_Guides = entries;
    // Remembers guides that were already finished on arrival, so that a later update does not
    // announce them as newly finished.
    for (const GuideEntry& entry : entries)
        if (entry.nState == kStateFinished)
            m_FinishedAtEntry.push_back(entry.nGuideId);
    FireTriggerPoints(kTriggerGuideList, 0, 0);
    CSpecDispatcher::NotifyClient(INLMSG_S2C_GUIDE_UPDATE_FINISH);
}

void CGuideManage::ReceiveUpdate(const std::vector<GuideEntry>& entries)
{
    for (const GuideEntry& entry : entries) {
        // If guide 12 arrives unfinished and an update finishes it, it becomes pending and is
        // announced once; a repeated update sends only the plain update notice. Had it been
        // finished in the full list, it would become pending without the announcement.
        if (entry.nState == kStateFinished && !Contains(m_Pending, entry.nGuideId)) {
            m_Pending.push_back(entry.nGuideId);
            if (!Contains(m_FinishedAtEntry, entry.nGuideId))
                NotifyGuide(INLMSG_S2C_GUIDE_NEW_FINISH, entry.nGuideId);
        }
        // The new-finish notice above goes out before this replacement, so until here GetGuide
        // still returns the old state.
        if (GuideEntry* held = FindGuide(entry.nGuideId)) {
            *held = entry;
            NotifyGuide(INLMSG_S2C_GUIDE_UPDATE, entry.nGuideId);
        } else {
            m_Guides.push_back(entry);
            NotifyGuide(INLMSG_S2C_GUIDE_ADD, entry.nGuideId);
        }
    }
}

int CGuideManage::OnGuideHistory(CPacketBuffer* buffer)
{
    GuideHistoryNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // Words the message does not carry stay zero.
    GuideHistory history;
    // Filled as a local first and then assigned whole, so the stored history is replaced in one
    // step.
    history.nValue = message.stHistory.nValue;
    std::memcpy(history.nWords, message.stHistory.nHistory, sizeof(history.nWords));
    m_History = history;
    CSpecDispatcher::NotifyClient(INLMSG_S2C_GUIDE_HISTORY_UPDATE);
    return 1;
}

int CGuideManage::OnGuideOperate(CPacketBuffer* buffer)
{
    GuideOperateNotify message(buffer);
    // Zero is the success code here; any other result changes nothing and sends no notice.
    if (!message.IsValid() || message.byResult != 0)
        return 1;
    MarkGuideDone(message.nGuideId);
    return 1;
}

// The history mark and the notice do not depend on the guide being in the list. The event is the
// one used for changed guides, so a receiver can tell a completed guide by GetGuide returning
// null. The pending list is not touched.
void CGuideManage::MarkGuideDone(uint32_t guideId)
{
    auto it = std::find_if(m_Guides.begin(), m_Guides.end(),
                           [&](const GuideEntry& entry) { return entry.nGuideId == guideId; });
    if (it != m_Guides.end())
        m_Guides.erase(it);
    m_History.SetDone(guideId);
    NotifyGuide(INLMSG_S2C_GUIDE_UPDATE, guideId);
}

int CGuideManage::OnCreateDays(CPacketBuffer* buffer)
{
    NotifyCharCreateDayAmount message(buffer);
    if (!message.IsValid())
        return 1;
    m_nCreateDays = int32_t(message.nCreateDays);
    CSpecDispatcher::NotifyClient(INLMSG_GS2C_GUIDE_ONLINE_SURPRISE_CREATE_DAY);
    return 1;
}

int CGuideManage::OnQuitDlgResponse(CPacketBuffer* buffer)
{
    ClientQuitDlgGuideResponse message(buffer);
    if (!message.IsValid())
        return 1;
    // The layout depends on the first byte: a non-zero answer is followed by one flag bit, zero by
    // a 32-bit value. The receiver has to branch the same way.
    CClientNotify notice(INLMSG_QUIT_DLG_RESPONSE);
    notice.Bits(message.byAccepted, 8);
    // Any non-zero remembered flag is reduced to 1 to fit the single bit; a flag of 2 would
    // otherwise lose its only set bit.
    if (message.byAccepted != 0)
        notice.Bits(m_byQuitDlgFlag != 0 ? 1 : 0, 1);
    else
        notice.U32(message.nValue);
    notice.Send();
    return 1;
}
