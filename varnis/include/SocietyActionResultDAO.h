// The server's answers to society actions, turned into client feedback:
// system messages for refused team invitations, team recruiting notices,
// gang and clan departures, guild post renames and private chat room
// answers. It keeps one number: the recruit number of the last society
// action 14 the client sent, which a failed recruit search reports back.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>

class CSocietyActionResultDAO : public CDataObject {
public:
    CSocietyActionResultDAO();

    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;
    // Registered for no request; answers 1 for any.
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // The recruit number lives as long as the spec.
    void Reset() override {}
    void Clear() override {}

    // Set by the sociality spec when the client sends society action 14.
    void SetRecruitNumber(uint32_t number) { m_RecruitNumber = number; }
    uint32_t GetRecruitNumber() const { return m_RecruitNumber; }

private:
    static std::span<const SpecRoute> Routes();

    int OnSocietyResult(CPacketBuffer* buffer);
    static void OnPrivateChatAnswer(uint32_t value, const char* text);

    uint32_t m_RecruitNumber = 0;
};
