// The captcha verification.
#include "DAOCaptchaVerify.h"

#include "ClientNotify.h"
#include "CurrencyControlMessages.h"
#include "InlMsg.h"
#include "SpecDispatcher.h"
#include "iltmessage.h"

// Carries the captcha exchange between the client windows and the game connection: two client
// requests go out as messages, and two received packets come back as client notifications. The
// table here ties each id to its handler; the constructor registers it, and OnRequest and OnPacket
// look handlers up in that same table. Nothing is kept between calls, so the handlers need no
// order among themselves.
std::span<const SpecRoute> CDAOCaptchaVerify::Routes()
{
    using S = CDAOCaptchaVerify;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_SEND_CAPTCHA_RESULT, &S::OnAnswer),
        SpecRoute::Request(INLMSG_SEND_CAPTCHA_REFRESH, &S::OnRefresh),
        SpecRoute::Packet(CaptchaBeginNotify::kId, INLMSG_ON_CAPTCHA_VERIFY_REQUIRE, &S::OnDemand),
        SpecRoute::Packet(CaptchaCheckResultNotify::kId, INLMSG_ON_CAPTCHA_VERIFY_RESULT, &S::OnVerdict),
    };
    return kRoutes;
}

CDAOCaptchaVerify::CDAOCaptchaVerify()
{
    RegisterRoutes(Routes());
}

int CDAOCaptchaVerify::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CDAOCaptchaVerify::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

int CDAOCaptchaVerify::OnAnswer(IMessageReader* reader)
{
    // Filled with zeros, so without a reader an empty answer is sent.
    char answer[kAnswerBuffer] = {};
    if (reader)
        reader->ReadString(answer, sizeof(answer));
    CaptchaAnswerCheckRequest message(CSpecDispatcher::kSlotGame, answer);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CDAOCaptchaVerify::OnRefresh(IMessageReader*)
{
    CaptchaGenerateRequest message(CSpecDispatcher::kSlotGame);
    GetSpecDispatcher()->SendToGame(message);
    return 0;
}

// The dialog reads the values in the order of the notifications, not of the
// messages.
int CDAOCaptchaVerify::OnDemand(CPacketBuffer* buffer)
{
    if (!buffer)
        return 0;
    CaptchaBeginNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // The order is 2, 3, 1, 4: message values 10, 20, 30, 40 go out as 20, 30, 10, 40.
    CClientNotify(INLMSG_ON_CAPTCHA_VERIFY_REQUIRE)
        .U32(message.nValue2)
        .U32(message.nValue3)
        .U32(message.nValue1)
        .U32(message.nValue4)
        .Send();
    return 1;
}

int CDAOCaptchaVerify::OnVerdict(CPacketBuffer* buffer)
{
    if (!buffer)
        return 0;
    CaptchaCheckResultNotify message(buffer);
    // An invalid verdict returns the same 1 as a delivered one but sends nothing to the client.
    if (!message.IsValid())
        return 1;
    CClientNotify(INLMSG_ON_CAPTCHA_VERIFY_RESULT).U32(message.nValue2).U32(message.nValue1).Send();
    return 1;
}
