// The team manager's mode and leader reports.
#include "TeamManage.h"

#include "ClientNotify.h"
#include "InlMsg.h"
#include "SpecDispatcher.h"
#include "TeamMessages.h"

CTeamManage::CTeamManage()
{
    ClearTeamRecord();
}

int CTeamManage::OnRequest(uint32_t, IMessageReader*)
{
    return 0;
}

bool CTeamManage::IsMember(uint32_t)
{
    return false;
}

void CTeamManage::ClearTeamRecord()
{
    m_TeamRecord = TeamRecord{};
    m_TeamRecord.byDistributeMode = kNoDistributeMode;
}

void CTeamManage::NotifyDistributeModeChange(const NotifyTeamInfo& message)
{
    if (message.nTeamValue1 == 0 || message.byTeamValue3 == m_TeamRecord.byDistributeMode)
        return;
    CClientNotify(INLMSG_NOTIFY_TEAM_DISTRIBUTEMODE)
        .U32(message.byTeamValue3)
        .U32(m_TeamRecord.byDistributeMode)
        .Send();
}

void CTeamManage::SetTeamRecord(const TeamRecord& record)
{
    if (m_TeamRecord.nLeader != 0 && record.nLeader != 0 && m_TeamRecord.nLeader != record.nLeader)
        CSpecDispatcher::NotifyClient(INLMSG_TEAM_LEADER_CHG);
    m_TeamRecord = record;
}
