// The friend presents: the server's notices that the player may send a
// friend a present, kept in arrival order until the client answers or drops
// them, and the sending of the chosen present.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <deque>
#include <span>
#include <string>

// One pending notice. The trigger type and parameter key the present's row
// of the friend-present table; the notice value goes back with the answer.
struct FRIEND_PRESENT {
    std::string strSenderName;
    uint32_t nSenderId = 0;
    uint32_t nTriggerType = 0;
    uint32_t nTriggerParam = 0;
    uint32_t nNoticeValue = 0;
};

class CDAOFriendPresent : public CDataObject {
public:
    CDAOFriendPresent();

    // The present request answers what the dispatcher's send answers; every
    // other event answers 1 and does nothing.
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;
    // Drops every notice.
    void Reset() override;

    // Drops the oldest notice; nothing when none is pending.
    virtual void PopFirstPresent();
    virtual bool IsEmpty();
    // The first notice of that sender (its sender name first), or null.
    virtual const FRIEND_PRESENT* GetPresentSender(uint32_t senderId);
    // Drops every notice of that sender.
    virtual void RemovePresent(uint32_t senderId);
    // Three sample notices for the console, then the client is told of
    // sender 1.
    virtual void RunTest();

    const std::deque<FRIEND_PRESENT>& GetPresents() const { return m_Presents; }

private:
    static std::span<const SpecRoute> Routes();

    int OnPresentRequest(IMessageReader* reader);
    int OnSpringNotify(CPacketBuffer* buffer);

    static void NotifyNotice(uint32_t senderId);

    std::deque<FRIEND_PRESENT> m_Presents;
};
