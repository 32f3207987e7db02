// The PvP contest gauge on its layout: the zones from range and threshold,
// the flashes on crossing the threshold, the names and the needle from the
// player's side, the direction sprite, and the record's bounds.
#include "PlayerPanelTestSupport.h"

#include <cstring>

#include "DlgPVPNeedle.h"
#include "HUDLabel.h"
#include "HUDProgressBar.h"
#include "HUDSprite.h"

namespace {

using paneltest::PlayerPanelTest;

constexpr int32_t kNeedleOwnGuild = 40;

// The 100-byte record, little-endian.
std::vector<uint8_t> NeedleRecord(int32_t range, int32_t threshold, int32_t position, int32_t first,
                                  int32_t second = 99, int32_t sprite = 0, int32_t cursor = 0,
                                  const char* firstName = "Reds", const char* secondName = "Blues")
{
    std::vector<uint8_t> bytes(PvpContestStandRecord::kBytes, 0);
    const int32_t words[] = {range, threshold, position, first, second, sprite, cursor};
    for (size_t i = 0; i < 7; ++i)
        for (size_t b = 0; b < 4; ++b)
            bytes[i * 4 + b] = uint8_t(uint32_t(words[i]) >> (8 * b));
    std::memcpy(bytes.data() + 28, firstName, std::min<size_t>(std::strlen(firstName), 36));
    std::memcpy(bytes.data() + 64, secondName, std::min<size_t>(std::strlen(secondName), 36));
    return bytes;
}

class DlgPVPNeedleTest : public PlayerPanelTest {
protected:
    void SetUp() override
    {
        PlayerPanelTest::SetUp();
        WriteLayouts({"DlgPVPNeedle.xml"});
        // The player's gang is the side with the id 40.
        m_World.m_Player.nGangId = kNeedleOwnGuild;
        m_pNeedle = LoadWorld<DlgPVPNeedle>("DlgPVPNeedle.xml");
        ASSERT_NE(m_pNeedle, nullptr);
    }
    void Send(const std::vector<uint8_t>& bytes)
    {
        Notify(INLMSG_GS2C_PVP_CONTEST_STAND_INFO_NOTIFY,
               [&bytes](IMessageWriter& w) { w.WriteData(bytes.data(), uint32_t(bytes.size() * 8)); });
    }
    std::string Background() const
    {
        CHUDSprite* sprite = m_pNeedle->GetBackground()->GetSprite();
        return sprite ? sprite->GetFile() : std::string();
    }
    std::string Own() const { return m_pNeedle->GetSprite() ? m_pNeedle->GetSprite()->GetFile() : std::string(); }

    DlgPVPNeedle* m_pNeedle = nullptr;
};

TEST_F(DlgPVPNeedleTest, EveryControlIsNeeded)
{
    EXPECT_EQ(g_pDlgPVPNeedle, m_pNeedle);
    EXPECT_EQ(m_pNeedle->GetGaugeWidth(), 300);
    EXPECT_EQ(Own(), "HUD\\Sprite\\PVPSpr\\PVPNeedleSelf_1.spr");
    EXPECT_EQ(Background(), "HUD\\Sprite\\PVPSpr\\PVPNeedleEnemySuc.spr");
    for (const char* control : {"DlgPVPNeedle_Frm_Y", "DlgPVPNeedle_Pbr", "DlgPVPNeedle_LblGangNameR"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgPVPNeedle.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgPVPNeedle>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(", File DlgPVPNeedle, Line "));
    }
}

TEST_F(DlgPVPNeedleTest, TheZonesFollowRangeAndThresholdAndRangeZeroKeepsThem)
{
    Send(NeedleRecord(100, 20, 0, 1));
    EXPECT_TRUE(m_pNeedle->IsVisible());
    const int32_t widths[] = {120, 60, 120}, xs[] = {0, 120, 180};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_pNeedle->GetZone(i)->GetSize().width, widths[i]);
        EXPECT_EQ(m_pNeedle->GetZone(i)->GetPos().x, xs[i]);
    }
    int32_t low = 0, high = 0;
    m_pNeedle->GetNeedle()->GetCursorRange(low, high);
    EXPECT_EQ(low, -100);
    EXPECT_EQ(high, 100);
    // Range 0 divides by nothing; a threshold beyond the range stays within
    // the gauge.
    Send(NeedleRecord(0, 50, 0, 1));
    EXPECT_EQ(m_pNeedle->GetZone(1)->GetSize().width, 60);
    Send(NeedleRecord(10, 500, 0, 1));
    EXPECT_EQ(m_pNeedle->GetZone(0)->GetSize().width, 0);
    EXPECT_EQ(m_pNeedle->GetZone(1)->GetSize().width, 300);
    EXPECT_EQ(m_pNeedle->GetZone(2)->GetSize().width, 0);
}

TEST_F(DlgPVPNeedleTest, ARangeAndPositionAtTheEndsOfTheServersRangeTurnWithoutWrapping)
{
    // The range is mirrored without wrapping, and so is the position of the
    // player's own side.
    Send(NeedleRecord(INT32_MIN, 20, INT32_MIN, kNeedleOwnGuild, 99, 1));
    int32_t low = 0, high = 0;
    m_pNeedle->GetNeedle()->GetCursorRange(low, high);
    EXPECT_EQ(low, INT32_MAX);
    EXPECT_EQ(high, INT32_MIN);
    EXPECT_EQ(m_pNeedle->GetNeedle()->GetCursorProgess(), INT32_MAX);
}

TEST_F(DlgPVPNeedleTest, CrossingTheThresholdFlashes)
{
    const struct {
        int32_t from, to, first;
        const char* flash; // null: the background keeps its sprite
    } cases[] = {
        {10, 20, 1, "HUD\\Sprite\\PVPSpr\\PVPNeedleSuc.spr"},
        {10, 20, kNeedleOwnGuild, "HUD\\Sprite\\PVPSpr\\PVPNeedleEnemySuc.spr"},
        {30, 20, 1, "HUD\\Sprite\\PVPSpr\\PVPNeedleFail.spr"},
        {20, 20, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        Send(NeedleRecord(100, 20, c.from, c.first));
        m_pNeedle->GetBackground()->SetSprite("HUD\\Sprite\\Before.spr");
        Send(NeedleRecord(100, 20, c.to, c.first));
        EXPECT_EQ(Background(), c.flash ? c.flash : "HUD\\Sprite\\Before.spr");
    }
}

// The player's own side goes on the left, the needle standing at the
// position turned; when the player's gang (word 32) is not the first side,
// the second side is on the left and the needle stands at the position.
TEST_F(DlgPVPNeedleTest, ThePlayersOwnSideIsOnTheLeft)
{
    Send(NeedleRecord(100, 20, 30, kNeedleOwnGuild, 99));
    EXPECT_EQ(m_pNeedle->GetLeftName()->GetCaption(), u"Reds");
    EXPECT_EQ(m_pNeedle->GetRightName()->GetCaption(), u"Blues");
    EXPECT_EQ(m_pNeedle->GetNeedle()->GetCursorProgess(), -30);
    m_World.m_Player.nGangId = 99;
    Send(NeedleRecord(100, 20, 30, kNeedleOwnGuild, 99));
    EXPECT_EQ(m_pNeedle->GetLeftName()->GetCaption(), u"Blues");
    EXPECT_EQ(m_pNeedle->GetRightName()->GetCaption(), u"Reds");
    EXPECT_EQ(m_pNeedle->GetNeedle()->GetCursorProgess(), 30);
}

TEST_F(DlgPVPNeedleTest, TheSecondSideIsOnTheLeftAndTheSpriteTellsWhoPushes)
{
    Send(NeedleRecord(100, 20, 30, 1, 99, 2));
    EXPECT_EQ(m_pNeedle->GetLeftName()->GetCaption(), u"Blues");
    EXPECT_EQ(m_pNeedle->GetRightName()->GetCaption(), u"Reds");
    EXPECT_EQ(m_pNeedle->GetNeedle()->GetCursorProgess(), 30);
    EXPECT_EQ(Own(), "HUD\\Sprite\\PVPSpr\\PVPNeedleSelf_2.spr");
    // An empty name keeps the one shown.
    Send(NeedleRecord(100, 20, 10, 1, 99, 3, 1, "", "Golds"));
    EXPECT_EQ(m_pNeedle->GetLeftName()->GetCaption(), u"Golds");
    EXPECT_EQ(m_pNeedle->GetRightName()->GetCaption(), u"Reds");
    EXPECT_EQ(m_pNeedle->GetNeedle()->GetCursorProgess(), 10);
    EXPECT_EQ(Own(), "HUD\\Sprite\\PVPSpr\\PVPNeedleSelf_3.spr");
    EXPECT_EQ(m_pNeedle->GetNeedle()->IsCursorShown(), 0);
    Send(NeedleRecord(100, 20, 10, 1, 99, 5));
    EXPECT_EQ(Own(), "HUD\\Sprite\\PVPSpr\\PVPNeedleSelf_3.spr");
    Send(NeedleRecord(100, 20, 10, 1, 99, 0));
    EXPECT_FALSE(m_pNeedle->GetSprite()->IsVisible());
    // A name filling its whole field is read within it.
    const std::string full(36, 'n');
    Send(NeedleRecord(100, 20, 10, 1, 99, 0, 0, full.c_str(), "Blues"));
    EXPECT_EQ(m_pNeedle->GetRightName()->GetCaption(), std::u16string(36, u'n'));
    // 275 with 0 keeps it, 1 hides it; logout forgets the record.
    Notify(INLMSG_GS2C_PVP_CONTEST_CLIENT_ACTION, [](IMessageWriter& w) { w.WriteBits(0, 8); });
    EXPECT_TRUE(m_pNeedle->IsVisible());
    Notify(INLMSG_GS2C_PVP_CONTEST_CLIENT_ACTION, [](IMessageWriter& w) { w.WriteBits(1, 8); });
    EXPECT_FALSE(m_pNeedle->IsVisible());
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(m_pNeedle->GetLastRecord().nRange, 0);
}

} // namespace
