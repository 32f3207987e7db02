// What the sociality and society result tests share: the item spec fixture
// (spec set, open game connection, local player 4711) with an opponent player
// in the world, stand-ins for the guild and clan specs that record what they
// are asked, buddy records as wire bytes, and the effects sent, read back.
#pragma once

#include "ItemSpecTestSupport.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ClanSpec.h"
#include "GangSpec.h"
#include "ServerUtilities.h"
#include "SocialitySpec.h"
#include "SocietyActionResultDAO.h"
#include "SpecPointers.h"

// The object manager's other players as the duel marks look them up.
class SocialObjects : public FakeObjects {
public:
    CGameObjectBase* GetOtherPlayer(uint64_t id) override
    {
        for (const OtherPlayerEntry& entry : m_OtherPlayers)
            if (entry.pData && entry.pData->GetCharId() == id)
                return entry.pObject;
        return nullptr;
    }
};

// The guild spec's member set and its clearing, which tells the client as
// the guild spec does.
struct SocialGang : CGangSpec {
    const std::set<uint32_t>& GetPlayerMemberSet() override { return m_Set; }
    void ClearGuild() override
    {
        ++m_nClears;
        for (uint32_t event : {551u, 554u, 552u})
            CSpecDispatcher::NotifyClient(event);
    }
    std::set<uint32_t> m_Set;
    int m_nClears = 0;
};
struct SocialClan : CClanSpec {
    void ClearClan() override { ++m_nClears; }
    int m_nClears = 0;
};

class SocialSpecTest : public ItemSpecTest {
public:
    static constexpr uint32_t kOpponent = 900;
    static constexpr uint32_t kSecondOpponent = 901;

    void SetUp() override
    {
        ItemSpecTest::SetUp();
        delete g_pServerObjectMgr;
        m_pObjects = new SocialObjects(); // sets g_pServerObjectMgr
        m_Self.m_hHandle = m_Engine.CreateTestObject("self");
        m_Opponent.m_hHandle = m_Engine.CreateTestObject("opponent");
        m_SecondOpponent.m_hHandle = m_Engine.CreateTestObject("second");
        m_pObjects->SetPlayer(&m_Self, kPlayerId);
        m_pObjects->AddOtherPlayer(m_Opponent, MakeCharData(kOpponent));
        m_pObjects->AddOtherPlayer(m_SecondOpponent, MakeCharData(kSecondOpponent));
        m_pSavedGang = g_pGangSpec;
        m_pGang = std::make_unique<SocialGang>();
        g_pGangSpec = m_pGang.get();
        // A clan spec publishes itself when it is made.
        m_pSavedClan = g_pClanSpec;
        m_pClan = std::make_unique<SocialClan>();
        g_pClanSpec = m_pClan.get();
        ClearNotices();
    }
    void TearDown() override
    {
        g_pGangSpec = m_pSavedGang;
        g_pClanSpec = m_pSavedClan;
        m_pGang.reset();
        m_pClan.reset();
        ItemSpecTest::TearDown();
    }

    CSocialitySpec& Social() { return *g_pSocialitySpec; }

    // A buddy record on the wire: every word and text distinct, with the
    // character id, the online flag, the level and the name given.
    static Bytes BuddyBytes(uint32_t charId, const std::string& name, uint8_t online = 1, uint16_t level = 30)
    {
        wire::Builder b;
        b.u8(0x11).u8(online);
        b.u32(0xA0).u32(charId);
        for (uint32_t i = 2; i < 11; ++i)
            b.u32(0xA0 + i);
        b.u16(level).u16(0xB1);
        b.chars(36, name).chars(36, "second").chars(36, "third");
        for (uint32_t i = 0; i < 5; ++i)
            b.u32(0xC0 + i);
        b.chars(36, "fourth").u32(0xD0);
        return b;
    }
    void Buddies(const std::vector<Bytes>& records)
    {
        wire::Builder b;
        b.u16(uint16_t(records.size()));
        for (const Bytes& record : records)
            b.add(record);
        ReceiveBytes(1233, b);
    }
    // Relation records: first field, character id, flags, value, trailing byte.
    void Relations(const std::vector<SocialRelation>& relations)
    {
        wire::Builder b;
        b.u16(uint16_t(relations.size()));
        for (const SocialRelation& r : relations)
            b.u32(r.nFirst).u32(r.nCharId).u32(r.nFlags).u32(r.nValue).u8(r.byValue);
        ReceiveBytes(1232, b);
    }
    // The one notice since the last clearing, of that event.
    Notice OnlyNotice(uint32_t eventId)
    {
        std::vector<Notice> notices = TakeNotices();
        EXPECT_EQ(EventsOf(notices), std::vector<uint32_t>{eventId});
        return notices.empty() ? Notice{} : notices.front();
    }


    FakePlayer m_Self{kObjectKindServerPlayer};
    FakePlayer m_Opponent{kObjectKindOtherPlayer};
    FakePlayer m_SecondOpponent{kObjectKindOtherPlayer};
    std::unique_ptr<SocialGang> m_pGang;
    std::unique_ptr<SocialClan> m_pClan;
    CGangSpec* m_pSavedGang = nullptr;
    CClanSpec* m_pSavedClan = nullptr;
};
