// The chat spec: the chat connection (slot 1) to the chat server named in the
// game server record, the chat login, the player's chat lines out and the
// received lines, bulletins and chat character information in. It also takes
// the worker's reports of lost connections: a lost game connection ends the
// login, a lost chat connection is retried once after five seconds.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <vector>

#include "KyvRingQueue.h"
#include "SocialRecords.h"

class CTimer;

class CChatSpec : public CDataObject {
public:
    static constexpr uint32_t kReconnectMs = 5000;
    static constexpr size_t kMaxBulletins = 20;
    static constexpr uint32_t kBulletinKinds = 4;

    CChatSpec();
    ~CChatSpec() override;

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;
    void Reset() override;

    virtual const ChatMessageEntry* GetFrontMessage();
    virtual void PopFrontMessage();
    virtual const std::vector<BulletinEntry>* GetChannelList(uint32_t kind);
    virtual const BulletinEntry* FindChannel(uint32_t kind, uint32_t id);
    virtual const BulletinEntry* GetNextBulletin();
    virtual const BulletinEntry* GetActiveChannel(uint32_t kind);

    void PushMessage(const ChatMessageEntry& entry);
    void ConnectChat();
    void LoginChat();
    bool IsReconnectPending() const;

    // A bulletin's kind and active flag among its seven values.
    static uint32_t KindOf(const BulletinEntry& entry) { return entry.nKind; }
    static uint32_t ActiveOf(const BulletinEntry& entry) { return entry.nFixed; }

private:
    static std::span<const SpecRoute> Routes();

    // Requests.
    int OnConnectOnWorldEnter(IMessageReader* reader);
    int OnSendChatMessage(IMessageReader* reader);
    int OnChannelControl(IMessageReader* reader);
    int OnChannelDumb(IMessageReader* reader);
    int OnCharInfoRequest(IMessageReader* reader);
    // Received messages.
    int OnChannelEnable(CPacketBuffer* buffer);
    int OnChatMessage(CPacketBuffer* buffer);
    int OnChatErrorInfo(CPacketBuffer* buffer);
    int OnBulletins(CPacketBuffer* buffer);
    int OnSystemBulletin(CPacketBuffer* buffer);
    int OnGameBulletin(CPacketBuffer* buffer);
    int OnCharInfoNotify(CPacketBuffer* buffer);
    int OnDisconnectIndicate(CPacketBuffer* buffer);

    void OnReconnectTimer(CTimer* timer);
    void OnConnectionLost(uint32_t slot, uint32_t state);
    // True when the record was new to its list.
    bool InsertOrUpdate(const BulletinEntry& entry);

    // The lines the chat windows have not taken yet; a line taken leaves its
    // entry (and the texts' memory) for a later one.
    CKyvRingQueue<ChatMessageEntry> m_Lines;
    std::vector<BulletinEntry> m_Bulletins[kBulletinKinds];
    CTimer* m_pReconnectTimer = nullptr;
    int64_t m_LastBulletinId = -1;
};
