// The captcha the game server can demand during play: its demand and its
// verdict go on to the client's verification dialog, and the player's answer
// or a request for a new picture go back. Nothing is kept between the steps.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>

class CDAOCaptchaVerify : public CDataObject {
public:
    // The answer is read into a buffer of this size.
    static constexpr uint32_t kAnswerBuffer = 128;

    CDAOCaptchaVerify();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

private:
    static std::span<const SpecRoute> Routes();

    int OnAnswer(IMessageReader* reader);
    int OnRefresh(IMessageReader* reader);
    int OnDemand(CPacketBuffer* buffer);
    int OnVerdict(CPacketBuffer* buffer);
};
