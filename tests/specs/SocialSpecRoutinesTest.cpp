// The clan spec's registration, the team manager's mode and leader reports
// and the PvP revenge spec's reports.
#include "CharacterSpecTestSupport.h"

#include <algorithm>

#include "ChatClanMessages.h"
#include "ClanSpec.h"
#include "DAOPVPRevenge.h"
#include "TeamManage.h"
#include "TeamMessages.h"

namespace {

// A clan spec that records the events its messages arrive under.
struct RecordingClan : CClanSpec {
    // Keeps the event id and leaves the buffer unread, so the test sees where a message is routed
    // without needing valid contents.
    int OnPacket(uint32_t eventId, CPacketBuffer*) override
    {
        m_Events.push_back(eventId);
        return 0;
    }
    std::vector<uint32_t> m_Events;
};

class SocialRoutinesTest : public CharacterSpecTest {
public:
    // Turns each notice into a row: the event first, then its payload as 32-bit words up to the
    // end. This suits only payloads made of whole words. The notices stay recorded, so a test must
    // clear them between steps.
    std::vector<std::vector<uint32_t>> NoticeWords()
    {
        std::vector<std::vector<uint32_t>> out;
        for (const Notice& notice : Notices()) {
            std::vector<uint32_t> words{notice.nEvent};
            auto payload = notice.Payload();
            while (!payload.AtEnd())
                words.push_back(payload.U32());
            out.push_back(words);
        }
        return out;
    }
    using Words = std::vector<std::vector<uint32_t>>;
};

TEST_F(SocialRoutinesTest, AClanSpecIsEmptyAndRegistersItsThreeMessages)
{
    // The module's own clan spec took the messages first; a dispatcher
    // without it shows the new one's registration.
    for (CDataObject* spec : GetDataObjectList())
        if (dynamic_cast<CClanSpec*>(spec) && spec != m_pClan.get())
            ForgetDataObjectRoutes(spec);
    {
        // Making the spec publishes it in g_pClanSpec and registers its messages. The inner block
        // ends its life before the pointer is put back.
        RecordingClan clan;
        EXPECT_EQ(g_pClanSpec, &clan);
        const ClanDataEntry* data = clan.GetClanInfo();
        ASSERT_NE(data, nullptr);
        const auto* bytes = reinterpret_cast<const uint8_t*>(data);
        EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(*data), [](uint8_t b) { return b == 0; }));
        EXPECT_FALSE(clan.IsClanMember(5));
        // The messages carry no fields, as only their routing matters here.
        Deliver(MakeMessage(NotifyInputString::kId, 0));
        Deliver(MakeMessage(ClanDataNotify::kId, 0));
        Deliver(MakeMessage(ClanMemberNotify::kId, 0));
        EXPECT_EQ(clan.m_Events, (std::vector<uint32_t>{INLMSG_S2C_NEED_FOR_STRING, INLMSG_CLAN_UPDATE,
                                                         INLMSG_CLAN_MEMBER_NOTIFY}));
    }
    // The local spec is gone by now, so the global must point at the fixture's spec again before
    // anything else uses it.
    g_pClanSpec = m_pClan.get();
}

TEST_F(SocialRoutinesTest, ModeChangesAreReportedNewModeFirst)
{
    CTeamManage team;
    EXPECT_EQ(team.GetTeamRecord().byDistributeMode, 255) << "cleared at construction";
    // Hands the message straight to the team manager, without the dispatcher, so only the
    // comparison with the stored mode is exercised.
    const auto update = [&](uint32_t hasTeam, uint8_t mode) {
        CPacketBuffer* buffer = MakeMessage(NotifyTeamInfo::kId, 0, hasTeam, uint32_t(0), mode, uint32_t(0),
                                            uint8_t(0), std::vector<TeamMemberEntry>{}, uint32_t(0), uint32_t(0));
        NotifyTeamInfo message(buffer);
        team.NotifyDistributeModeChange(message);
    };
    update(1, 0);
    // The fresh record's mode is 255, so mode 0 counts as a change and is reported as new 0, old
    // 255.
    EXPECT_EQ(NoticeWords(), (Words{{INLMSG_NOTIFY_TEAM_DISTRIBUTEMODE, 0, 255}}));
    // Stores mode 2 with leader 0. The count of one below is still the earlier mode notice.
    team.SetTeamRecord({1, 0, 2, 0, 0});
    EXPECT_EQ(NoticeWords().size(), 1u) << "no leader before";
    ClearNotices();
    update(1, 2);
    update(0, 3);
    EXPECT_TRUE(Notices().empty()) << "same mode; no team";
    // The stored mode is still 2, so 3 is reported against it. Reporting does not store the new
    // mode; that takes SetTeamRecord.
    update(1, 3);
    EXPECT_EQ(NoticeWords(), (Words{{INLMSG_NOTIFY_TEAM_DISTRIBUTEMODE, 3, 2}}));
    EXPECT_EQ(team.GetTeamRecord().byDistributeMode, 2) << "nothing stored";
}

TEST_F(SocialRoutinesTest, ALeaderFollowingAnotherIsReported)
{
    CTeamManage team;
    // A report needs a leader both before and after, and a different one: 0 to 5 is silent, 5 to 7
    // is reported, and 7 to 0 is silent again.
    team.SetTeamRecord({1, 5, 0, 9, 1});
    EXPECT_TRUE(Notices().empty());
    team.SetTeamRecord({1, 7, 0, 9, 1});
    // The notice is the bare event; the new leader has to be read from the record.
    EXPECT_EQ(NoticeWords(), (Words{{INLMSG_TEAM_LEADER_CHG}}));
    EXPECT_EQ(team.GetTeamRecord().nLeader, 7u);
    ClearNotices();
    team.SetTeamRecord({1, 0, 4, 8, 0});
    EXPECT_TRUE(Notices().empty());
    // A silent change is stored all the same, in every field checked here.
    const TeamRecord& stored = team.GetTeamRecord();
    EXPECT_EQ(stored.nLeader, 0u);
    EXPECT_EQ(stored.byDistributeMode, 4);
    EXPECT_EQ(stored.nValue4, 8u);
    EXPECT_EQ(stored.byFreeJoin, 0);
}

TEST_F(SocialRoutinesTest, RevengeReportsWriteTheirValuesInOrder)
{
    CDAOPVPRevenge revenge;
    // The list report has no words, the second carries its one argument, and the result carries
    // both in the order of the call.
    revenge.NotifyTeleportList();
    revenge.NotifyTeleport(1);
    revenge.NotifyTeleportResult(9, 4);
    EXPECT_EQ(NoticeWords(), (Words{{INLMSG_PVP_REVENGE_TELEPORT_LIST},
                                    {INLMSG_PVP_REVENGE_TELEPORT_NOTIFY, 1},
                                    {INLMSG_PVP_REVENGE_TELEPORT_RES, 9, 4}}));
}

} // namespace
