// The society action result spec.
#include "SocietyActionResultDAO.h"

#include "ClientNotify.h"
#include "GangSpec.h"
#include "InlMsg.h"
#include "MiscSpec.h"
#include "SocialitySpec.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "SystemMessageSink.h"
#include "TeamMessages.h"

namespace {

// The result codes answered by a system message (shown without arguments).
struct ResultMessage {
    uint32_t code;
    uint32_t message;
};
constexpr ResultMessage kResultMessages[] = {
    {2, 604},   // the other player declined to team up
    {3, 606},   // the team invitation timed out
    {5, 610},   // the other player does not exist
    {6, 626},   // the inviter is dead
    {7, 625},   // the inviter is in a duel
    {8, 611},   // the player refuses team invitations
    {9, 624},   // several invitations cannot run at once
    {10, 612},  // no right to invite
    {11, 613},  // already in a team
    {13, 619},  // the other player is busy
    {14, 611},  // the player refuses team invitations
    {15, 614},  // the other player already has a team
    {16, 655},  // the other team is full
    {17, 620},  // the cultivation gap is too wide
    {263, 610}, // the other player does not exist
};

// The result codes with other handling.
enum ResultCode : uint32_t {
    kResultRecruitPublished = 21,
    kResultRecruitCleared = 22,
    kResultRecruitFailed = 25,
    kResultRelationsSwept = 272,
    kResultGangLeft = 513,
    kResultGangMembers = 514,
    kResultGangTitleRenamed = 515,
    kResultClanLeft = 593,
    kResultClanTitle = 594,
    kResultPrivateChat = 1056,
};

uint32_t SystemMessageOf(uint32_t code)
{
    for (const ResultMessage& entry : kResultMessages)
        if (entry.code == code)
            return entry.message;
    return 0;
}

// The other players' visibility depends on memberships just left.
void RefreshVisibility()
{
    if (g_pMiscSpec)
        g_pMiscSpec->RefreshVisibility();
}

} // namespace

std::span<const SpecRoute> CSocietyActionResultDAO::Routes()
{
    using S = CSocietyActionResultDAO;
    static const SpecRoute kRoutes[] = {
        SpecRoute::RawPacket(NotifySocietyResult::kId, &S::OnSocietyResult),
    };
    return kRoutes;
}

CSocietyActionResultDAO::CSocietyActionResultDAO()
{
    RegisterRoutes(Routes());
}

int CSocietyActionResultDAO::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

int CSocietyActionResultDAO::OnRequest(uint32_t, IMessageReader*)
{
    return 1;
}

int CSocietyActionResultDAO::OnSocietyResult(CPacketBuffer* buffer)
{
    NotifySocietyResult message(buffer);
    if (!message.IsValid())
        return 1;
    const uint32_t code = message.stResult.dwValues[1];
    const uint32_t value = message.stResult.dwValues[3];
    if (const uint32_t systemMessage = SystemMessageOf(code)) {
        ShowSystemMessage(systemMessage);
        return 1;
    }
    switch (code) {
    case kResultRecruitPublished:
        CSpecDispatcher::NotifyClient(INLMSG_SUC_TEAM_RECURIT);
        break;
    case kResultRecruitCleared:
        CSpecDispatcher::NotifyClient(INLMSG_CLEAR_TEAM_RECURIT);
        break;
    case kResultRecruitFailed:
        CClientNotify(INLMSG_LOOKFOR_TEAM_FAILED).U32(m_RecruitNumber).U32(value).Send();
        break;
    case kResultRelationsSwept:
        if (g_pSocialitySpec)
            g_pSocialitySpec->RemoveFlag16Relations();
        break;
    case kResultGangLeft:
        CSpecDispatcher::NotifyClient(INLMSG_GANG_LEAVE);
        if (g_pGangSpec)
            g_pGangSpec->ClearGuild();
        RefreshVisibility();
        break;
    case kResultGangMembers:
        CSpecDispatcher::NotifyClient(INLMSG_GANG_PLAYER_MEMBER_NOTIFY);
        break;
    case kResultGangTitleRenamed:
        CSpecDispatcher::NotifyClient(INLMSG_GANG_TITLE_CHANGE_SUCCESS);
        break;
    case kResultClanLeft:
        // The clan record is not cleared here.
        CClientNotify(INLMSG_CLAN_LEAVE).U32(value).Send();
        RefreshVisibility();
        break;
    case kResultClanTitle:
        CSpecDispatcher::NotifyClient(INLMSG_CLAN_UPDATE_TITLE);
        break;
    case kResultPrivateChat:
        OnPrivateChatAnswer(value, message.stResult.strText.c_str());
        break;
    default:
        break;
    }
    return 1;
}

// By the result's value: 1 request accepted, 5 invalid speaker, 6 no such
// player, 13 too many private chats open, 14 the other side has too many,
// 15 no private chat with oneself.
void CSocietyActionResultDAO::OnPrivateChatAnswer(uint32_t value, const char* text)
{
    switch (value) {
    case 1: CClientNotify(INLMSG_CHAT_ROOM_PRIVATE_REQUEST_SUCESS).Text(text).Send(); break;
    case 5: ShowSystemMessage(15014); break;
    case 6: CClientNotify(INLMSG_CHAT_ROOM_PRIVATE_NO_PLAYER).Text(text).Send(); break;
    case 13: ShowSystemMessage(15016); break;
    case 14: CClientNotify(INLMSG_CHAT_ROOM_PRIVATE_OTHER_PRIVATE_MAX).Text(text).Send(); break;
    case 15: ShowSystemMessage(15018); break;
    default: break;
    }
}
