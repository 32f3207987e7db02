// The clan spec's registration.
#include "ClanSpec.h"

#include "ChatClanMessages.h"
#include "InlMsg.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"

CClanSpec::CClanSpec()
{
    g_pClanSpec = this;
    Initialize();
}

void CClanSpec::Initialize()
{
    m_ClanData = ClanDataEntry{};
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    dispatcher->RegisterPacketHandler(NotifyInputString::kId, INLMSG_S2C_NEED_FOR_STRING, this);
    dispatcher->RegisterPacketHandler(ClanDataNotify::kId, INLMSG_CLAN_UPDATE, this);
    dispatcher->RegisterPacketHandler(ClanMemberNotify::kId, INLMSG_CLAN_MEMBER_NOTIFY, this);
}

int CClanSpec::OnRequest(uint32_t, IMessageReader*)
{
    return 0;
}

void CClanSpec::Reset() {}

int CClanSpec::OnPacket(uint32_t, CPacketBuffer*)
{
    return 0;
}

bool CClanSpec::IsClanMember(uint32_t charId)
{
    return m_Members.count(charId) != 0;
}

const ClanDataEntry* CClanSpec::GetClanInfo()
{
    return &m_ClanData;
}

void CClanSpec::ClearClan()
{
    m_ClanData = ClanDataEntry{};
    m_Members.clear();
}
