// The chat spec.
#include "ChatSpec.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "KyvTime.h"
#include "LoginSpec.h"
#include "LocalPlayer.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "ClientNotify.h"
#include "ConsoleLog.h"
#include "SystemMessageSink.h"
#include "InlMsg.h"
#include "iltmessage.h"
#include "ChatMessage.h"
#include "LoginMessages.h"
#include "ChatClanMessages.h"

namespace {

constexpr uint32_t kChatLostMessage = 17571;
// This caps only the length number in the notification sent by OnChatMessage; the text itself is
// passed on without being cut.
constexpr uint32_t kMaxNotifiedText = 64;

// The 132-byte image of the chat character information record.
void ChatCharInfoImage(const ChatCharInfoEntry& info, uint8_t (&image)[132])
{
    // The fields end at byte 121 (84 + 37) and the last two values start at 124, so clearing the
    // image first gives the three bytes between them a defined value.
    memset(image, 0, sizeof(image));
    memcpy(image, info.szName, 36);
    // StoreLE32 writes the values at offsets 36, 40 and 44 in little-endian order, so the layout
    // does not depend on the host or on the padding of ChatCharInfoEntry.
    for (int i = 0; i < 3; ++i)
        StoreLE32(image + 36 + 4 * i, info.dwValues1[i]);
    memcpy(image + 48, info.szText1, 36);
    memcpy(image + 84, info.szText2, 37);
    for (int i = 0; i < 2; ++i)
        StoreLE32(image + 124 + 4 * i, info.dwValues2[i]);
}

} // namespace

// The table is built on the first call and lives until the program ends, so the returned span
// stays valid. The constructor registers it, and OnRequest and OnRawPacket look handlers up in it,
// so a new message needs a single entry here.
std::span<const SpecRoute> CChatSpec::Routes()
{
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_CONNECT2CHAT_SVR_ON_WORLD_ENTER, &CChatSpec::OnConnectOnWorldEnter),
        SpecRoute::Request(INLMSG_SEND_CHAT_MSG, &CChatSpec::OnSendChatMessage),
        SpecRoute::Request(INLMSG_CHAT_CHANNELCTRL, &CChatSpec::OnChannelControl),
        SpecRoute::Request(INLMSG_CHAT_CHAR_INFO_REQUEST, &CChatSpec::OnCharInfoRequest),
        SpecRoute::Request(INLMSG_CHAT_CHANNEL_DUMB, &CChatSpec::OnChannelDumb),
        SpecRoute::RawPacket(ChannelEnableMessage::kId, &CChatSpec::OnChannelEnable),
        SpecRoute::RawPacket(ChatMessage::kId, &CChatSpec::OnChatMessage),
        SpecRoute::RawPacket(ChatErrorInfo::kId, &CChatSpec::OnChatErrorInfo),
        SpecRoute::RawPacket(NotifyBulletin::kId, &CChatSpec::OnBulletins),
        SpecRoute::RawPacket(SystemBulletinNotify::kId, &CChatSpec::OnSystemBulletin),
        SpecRoute::RawPacket(GameBulletinNotify::kId, &CChatSpec::OnGameBulletin),
        SpecRoute::RawPacket(ChatCharInfoNotify::kId, &CChatSpec::OnCharInfoNotify),
        SpecRoute::RawPacket(CltDisconnectIndicatePacket::kId, &CChatSpec::OnDisconnectIndicate),
    };
    return kRoutes;
}

CChatSpec::CChatSpec()
{
    // The spec owns the timer and deletes it in the destructor. Creating it does not start it;
    // OnConnectionLost does that when the chat connection drops.
    m_pReconnectTimer = new CTimer(NewTimerCallback(this, &CChatSpec::OnReconnectTimer), kReconnectMs);
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->FindOrAdd(m_pReconnectTimer);
    RegisterRoutes(Routes());
}

CChatSpec::~CChatSpec()
{
    // The timer leaves the list before it is deleted, otherwise the list would keep a pointer to
    // freed memory.
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Remove(m_pReconnectTimer);
    delete m_pReconnectTimer;
}

// Queued chat lines and m_LastBulletinId survive a reset. A remembered id that no longer matches
// an entry makes GetNextBulletin start again at the first one.
void CChatSpec::Reset()
{
    m_pReconnectTimer->Stop();
    for (auto& list : m_Bulletins)
        list.clear();
}

bool CChatSpec::IsReconnectPending() const
{
    return m_pReconnectTimer->IsActive();
}

// ---- lines and bulletins -------------------------------------------------------------------

const ChatMessageEntry* CChatSpec::GetFrontMessage()
{
    // The pointer refers to the queue's own slot, so a caller must finish with the line before it
    // calls PopFrontMessage.
    return m_Lines.empty() ? nullptr : &m_Lines.front();
}

void CChatSpec::PopFrontMessage()
{
    if (!m_Lines.empty())
        m_Lines.pop_front();
}

const std::vector<BulletinEntry>* CChatSpec::GetChannelList(uint32_t kind)
{
    return kind < kBulletinKinds ? &m_Bulletins[kind] : nullptr;
}

// The result points into the list itself and does not outlive a change to that list, since
// InsertOrUpdate and OnBulletins add, replace and erase entries there.
const BulletinEntry* CChatSpec::FindChannel(uint32_t kind, uint32_t id)
{
    if (kind >= kBulletinKinds)
        return nullptr;
    for (const BulletinEntry& entry : m_Bulletins[kind])
        if (entry.nValue == id)
            return &entry;
    return nullptr;
}

// Walks the kind 0 list in a circle, remembering the id it returned rather than an index, so
// insertions and removals between calls do not upset it. With ids 5, 8 and 9, a last id of 8 gives
// 9, and a last id of 9 wraps to 5.
const BulletinEntry* CChatSpec::GetNextBulletin()
{
    const std::vector<BulletinEntry>& list = m_Bulletins[0];
    if (list.empty())
        return nullptr;
    // Index 0 also serves when the remembered id is not in the list, for example because that
    // bulletin has been removed.
    size_t next = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (int64_t(list[i].nValue) == m_LastBulletinId) {
            next = i + 1 < list.size() ? i + 1 : 0;
            break;
        }
    }
    m_LastBulletinId = list[next].nValue;
    return &list[next];
}

const BulletinEntry* CChatSpec::GetActiveChannel(uint32_t kind)
{
    if (kind >= kBulletinKinds)
        return nullptr;
    for (const BulletinEntry& entry : m_Bulletins[kind])
        if (ActiveOf(entry) != 0)
            return &entry;
    return nullptr;
}

void CChatSpec::PushMessage(const ChatMessageEntry& entry)
{
    // The line is queued before the client is told, so a client that answers by calling
    // GetFrontMessage finds it there.
    m_Lines.push_back(entry);
    CSpecDispatcher::NotifyClient(INLMSG_CHAT_MESSAGE);
}

// Returns true only when the entry is new to its list. OnBulletins relies on this to show a
// bulletin's text once and not again when the same id is resent.
bool CChatSpec::InsertOrUpdate(const BulletinEntry& entry)
{
    // A kind outside the four lists has no list to go into.
    const uint32_t kind = KindOf(entry);
    if (kind >= kBulletinKinds)
        return false;
    std::vector<BulletinEntry>& list = m_Bulletins[kind];
    for (BulletinEntry& present : list) {
        if (present.nValue == entry.nValue) {
            // A replaced entry keeps its position, so an update does not protect it from being the
            // next one dropped.
            present = entry;
            return false;
        }
    }
    list.push_back(entry);
    // Entries arrive one at a time, so erasing the oldest is enough to bring the list back to
    // kMaxBulletins.
    if (list.size() > kMaxBulletins)
        list.erase(list.begin());
    return true;
}

int CChatSpec::OnBulletins(CPacketBuffer* buffer)
{
    NotifyBulletin message(buffer);
    if (!message.IsValid())
        return 1;
    const std::vector<BulletinEntry>& entries = message.vBulletins;
    // Operations 1, 2 and 5 name an entry id in their notification, so they send it only when the
    // message carries exactly one entry.
    const bool one = entries.size() == 1;
    switch (message.nOperation) {
    case 0:
    case 1:
        // InsertOrUpdate stands first in the condition so that it runs for each entry whatever its
        // kind; the text is then shown only for a new entry of kind 0.
        for (const BulletinEntry& entry : entries)
            if (InsertOrUpdate(entry) && KindOf(entry) == 0)
                ShowSystemText(entry.strText.c_str());
        // Operation 0 merges into the lists without clearing them, and its notification carries
        // 0xFFFFFFFF in place of an id because it stands for the whole batch.
        if (message.nOperation == 0)
            CClientNotify(INLMSG_CHAT_BULLETIN_UPDATE).U32(0).U32(uint32_t(-1)).Send(0);
        else if (one)
            CClientNotify(INLMSG_CHAT_BULLETIN_UPDATE).U32(1).U32(entries[0].nValue).Send(0);
        break;
    case 2:
        // A removal is matched by id alone, so all the lists are searched and the entry's kind
        // plays no part.
        for (const BulletinEntry& entry : entries)
            for (auto& list : m_Bulletins)
                std::erase_if(list, [&](const BulletinEntry& present) { return present.nValue == entry.nValue; });
        if (one)
            CClientNotify(INLMSG_CHAT_BULLETIN_UPDATE).U32(2).U32(entries[0].nValue).Send(0);
        break;
    case 5:
        // The text is shown for each entry, but an entry is stored only where its id is already
        // present; an unknown id is not added.
        for (const BulletinEntry& entry : entries) {
            ShowSystemText(entry.strText.c_str());
            for (auto& list : m_Bulletins)
                for (BulletinEntry& present : list)
                    if (present.nValue == entry.nValue)
                        present = entry;
        }
        if (one)
            CClientNotify(INLMSG_CHAT_BULLETIN_UPDATE).U32(2).U32(entries[0].nValue).Send(0);
        break;
    default:
        break;
    }
    return 1;
}

// ---- the connection ------------------------------------------------------------------------

void CChatSpec::ConnectChat()
{
    if (!g_pLoginSpec)
        return;
    const GameServerRecord* record = g_pLoginSpec->GetServerRecord();
    // The address may fill its array without a terminating zero, so strnlen keeps the read within
    // the field.
    const std::string address(record->szChatAddress, strnlen(record->szChatAddress, sizeof(record->szChatAddress)));
    const std::string port = std::to_string(record->wChatPort);
    GetSpecDispatcher()->Connect(address.c_str(), port.c_str(), CONNECT_KIND_CHAT);
    ConsolePrintf("Connect to chat server %s:%s start", address.c_str(), port.c_str());
}

void CChatSpec::LoginChat()
{
    if (!g_pLoginSpec)
        return;
    // Messages for the chat connection are built with 1 and those for the game connection with 0,
    // matching the slot numbers in OnConnectionLost.
    RequestServerLogin message(1, g_pLoginSpec->GetLoginValue(), g_pLoginSpec->GetAccountName());
    GetSpecDispatcher()->SendToChat(message);
}

// A tick while chat is open does nothing, so a connection made some other way in the meantime is
// left alone.
void CChatSpec::OnReconnectTimer(CTimer*)
{
    if (!GetSpecDispatcher()->IsChatOpen())
        ConnectChat();
}

// Slot 0 is the game connection and slot 1 the chat connection; other slots are ignored. Losing
// the game tells the client and closes the connection, while losing chat also arranges a
// reconnect.
void CChatSpec::OnConnectionLost(uint32_t slot, uint32_t state)
{
    if (slot == 0) {
        // The login window names the connection's state at the moment of loss.
        CClientNotify(INLMSG_DISCONNECTED_GAME).Bits(1, 1).U32(state).Send();
        ConsolePrint("Conn Lost eno 2");
        GetSpecDispatcher()->DisconnectGame();
    } else if (slot == 1) {
        // OnReconnectTimer connects only while IsChatOpen is false, so the old connection is
        // closed before the timer starts.
        GetSpecDispatcher()->DisconnectChat();
        m_pReconnectTimer->Start(true);
        ShowSystemMessage(kChatLostMessage);
    }
}

// ---- requests and messages -------------------------------------------------------------------

int CChatSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CChatSpec::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

int CChatSpec::OnConnectOnWorldEnter(IMessageReader*)
{
    // An open connection only needs the login. Otherwise this call just starts connecting and
    // sends no login itself.
    if (GetSpecDispatcher()->IsChatOpen())
        LoginChat();
    else
        ConnectChat();
    return 1;
}

int CChatSpec::OnSendChatMessage(IMessageReader* reader)
{
    // The reader is consumed in sequence, so these three reads must stay in the order in which the
    // request was written.
    const uint32_t channel = ReadRequestU32(reader);
    const std::string textA = ReadRequestText(reader);
    const std::string textB = ReadRequestText(reader);
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    // With chat closed the text is not kept: the call starts a connection and returns 1, and the
    // player has to send the line again.
    if (!dispatcher->IsChatOpen()) {
        ConnectChat();
        return 1;
    }
    ChatMessageEntry entry;
    entry.nChannel = channel;
    // The sender is the main player: its name (the record's name field, read
    // within its bytes) and its character id with high word 0.
    if (const CHAR_DATA* own = GetLocalPlayerData())
        entry.strSenderName.assign(own->szName, strnlen(own->szName, sizeof(own->szName)));
    // Only the low 32 bits are kept, so an id of 0x0000000500000012 is sent as 0x12.
    entry.nSenderId = GetLocalPlayerId() & 0xFFFFFFFFu;
    // The texts change places: the second one read goes into strText1 and the first into strText2,
    // the field whose length OnChatMessage reports.
    entry.strText1 = textB;
    entry.strText2 = textA;
    ChatMessage message(1, entry, nullptr, 0, false);
    return dispatcher->SendToChat(message);
}

int CChatSpec::OnChannelControl(IMessageReader* reader)
{
    ChannelControlMessage message(1, ReadRequestU32(reader));
    return GetSpecDispatcher()->SendToChat(message);
}

int CChatSpec::OnChannelDumb(IMessageReader* reader)
{
    // The buffer starts zeroed, so a null reader yields an empty string rather than stray bytes.
    char text[260] = {};
    if (reader)
        reader->ReadString(text, sizeof(text));
    const uint32_t value = ReadRequestU32(reader);
    const uint32_t flag = ReadRequestU32(reader, 1);
    ChannelEnableMessage message(0, text, value, flag ? 1u : 0u);
    return GetSpecDispatcher()->SendToGame(message);
}

int CChatSpec::OnCharInfoRequest(IMessageReader* reader)
{
    ChatCharInfoRequest message(0, ReadRequestText(reader));
    return GetSpecDispatcher()->SendToGame(message);
}

int CChatSpec::OnChannelEnable(CPacketBuffer* buffer)
{
    ChannelEnableMessage message(buffer);
    return 1;
}

int CChatSpec::OnChatMessage(CPacketBuffer* buffer)
{
    // Read straight into the queue's next slot, whose texts keep the memory
    // of the line it held before.
    ChatMessageEntry& entry = m_Lines.back_slot();
    ChatMessage message(buffer, entry);
    // Returning before commit_back leaves the slot outside the queue, so a malformed message never
    // shows up as a line and its slot can be filled again.
    if (!message.IsValid())
        return 1;
    m_Lines.commit_back();
    // Data takes its size in bits, so these 16 bytes are passed as 128.
    uint8_t values[16];
    StoreLE32(values, entry.nExtraValue);
    StoreLE32(values + 4, entry.nPostValue);
    StoreLE32(values + 8, entry.nTitleA);
    StoreLE32(values + 12, entry.nTitleB);
    // The third value is the length of strText2 plus its terminating zero, capped at 64: a 10-byte
    // text reports 11 and a 200-byte text reports 64.
    CClientNotify(INLMSG_FULL_CHAT_MSG)
        .U32(entry.nChannel)
        .U32(uint32_t(entry.nSenderId))
        .U32(std::min<uint32_t>(uint32_t(entry.strText2.size()) + 1, kMaxNotifiedText))
        .Text(entry.strText2.c_str())
        .Data(values, 128)
        .Text(entry.strSenderName.c_str())
        .Text(entry.strText1.c_str())
        .Send();
    // The first notification carries the contents; this one, also sent by PushMessage, only says
    // that a line is waiting in the queue.
    CSpecDispatcher::NotifyClient(INLMSG_CHAT_MESSAGE);
    return 1;
}

int CChatSpec::OnChatErrorInfo(CPacketBuffer* buffer)
{
    ChatErrorInfo message(buffer);
    // Result 1 is success and 2 to 4 are failures; other values, such as 0 or 5, notify nobody.
    if (message.nResult == 1) {
        ConsolePrint("Login to chat server OK");
        CSpecDispatcher::NotifyClient(INLMSG_LOGIN_TO_CHAT_SERVER_OK);
    } else if (message.nResult >= 2 && message.nResult <= 4) {
        ConsolePrint("Login to chat server failed");
        CSpecDispatcher::NotifyClient(INLMSG_LOGIN_TO_CHAT_SERVER_FAILED);
    }
    return 1;
}

int CChatSpec::OnSystemBulletin(CPacketBuffer* buffer)
{
    // This bulletin is relayed to the client and not stored, so GetNextBulletin does not return
    // it.
    SystemBulletinNotify message(buffer);
    CClientNotify(INLMSG_SYSTEM_BULLETIN_NOTIFY)
        .U32(message.nValue1)
        .U32(message.nValue2)
        .U32(message.nValue3)
        .Text(message.strText.c_str())
        .U32(message.nValue4)
        .Send(0);
    return 1;
}

int CChatSpec::OnGameBulletin(CPacketBuffer* buffer)
{
    GameBulletinNotify message(buffer);
    CClientNotify(INLMSG_GAME_BULLETIN_NOTIFY).Text(message.strText.c_str()).Send(0);
    return 1;
}

int CChatSpec::OnCharInfoNotify(CPacketBuffer* buffer)
{
    ChatCharInfoNotify message(buffer);
    uint8_t image[132];
    ChatCharInfoImage(message.stInfo, image);
    // The size is in bits: 132 bytes times 8 is 1056.
    CClientNotify(INLMSG_CHAT_CHAR_INFO_NOTIFY).Data(image, 1056).Send();
    return 1;
}

int CChatSpec::OnDisconnectIndicate(CPacketBuffer* buffer)
{
    CltDisconnectIndicatePacket message(buffer);
    // The server's notice takes the same path as a dropped connection, so a value of 1 here closes
    // chat and starts the reconnect timer.
    OnConnectionLost(message.nConnection, message.nState);
    return 1;
}
