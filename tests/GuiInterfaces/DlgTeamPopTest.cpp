// The team chat bubble and the member name panel on their layouts: the
// bubble's size limits, its hiding after the given time and a second
// message's new period, markup of other kinds than chat's dropped; the VIP
// pictures laid out after the name with no gap for a missing one.
#include "WorldWindowTestSupport.h"

#include <cstring>
#include <map>

#include <DataRecords.h>

#include "DialogFactory.h"
#include "DlgTeamPop.h"
#include "HUDFrame.h"
#include "HUDLabel.h"
#include "HUDPicture.h"
#include "HUDRichLabel.h"
#include "RichTextMarkup.h"
#include "SpecPointers.h"
#include "TeamManage.h"
#include "kyvwin.h"

namespace {

using worldtest::WorldWindowTest;

class CTeamPopTitles final : public CDataTemplate {
public:
    std::map<uint32_t, TitleTemplate> m_Titles;
    const TitleTemplate* GetTitleTemplate(uint32_t id) const override
    {
        auto it = m_Titles.find(id);
        return it == m_Titles.end() ? nullptr : &it->second;
    }
};

class DlgTeamPopTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout : {"DlgChat_Party.xml", "DlgTeamMemberName.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        KyvClockSetManual(5000000, 0);
        m_pBubble = LoadWorld<DlgTeamPop>("DlgChat_Party.xml");
        ASSERT_NE(m_pBubble, nullptr);
    }
    void TearDown() override
    {
        WorldWindowTest::TearDown();
        KyvClockSetReal();
    }
    static std::string Said(const std::string& text)
    {
        return GetRichMarkupOpen(1) + "<Paragraph><String color = \"0xffffffff\" fontstyle= \"10000\">" + text +
               "</String></Paragraph>" + GetRichMarkupClose(1);
    }
    void Tick(uint32_t ms)
    {
        KyvClockAdvance(ms);
        CTimerList::GetInstance()->Update();
    }

    DlgTeamPop* m_pBubble = nullptr;
};

TEST_F(DlgTeamPopTest, EveryControlIsBound)
{
    for (const char* control : {"DlgChat_Party_Frm", "DlgChat_Party_Pic", "DlgChat_Party_Rbl"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgChat_Party.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgTeamPop>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas("Load Control Failed "));
    }
    m_pBed->WriteFile("HUD/BrokenName.xml", LayoutWithout("DlgTeamMemberName.xml", "Pnl_GameVipPic"));
    EXPECT_EQ(LoadPanelUi<DlgTeamMemberName>("BrokenName.xml", m_pBubble), nullptr);
}

TEST_F(DlgTeamPopTest, TheBubbleFitsItsTextWithinItsLimitsAndHidesOnTime)
{
    m_pBubble->SetText(Said("a"), 5000);
    EXPECT_TRUE(m_pBubble->IsVisible());
    const HUD_SIZE small = m_pBubble->GetSize();
    EXPECT_GE(small.width, 10);
    EXPECT_GE(small.height, 10);
    // The frame keeps its distances to the right and bottom edges (4 here).
    EXPECT_EQ(m_pBubble->GetFrame()->GetSize().width, small.width);
    EXPECT_EQ(m_pBubble->GetFrame()->GetSize().height, small.height - 4);

    // A long message is laid out 194 wide and cut to 44 of height.
    std::string longText;
    for (int i = 0; i < 60; ++i)
        longText += "word ";
    Tick(3000);
    m_pBubble->SetText(Said(longText), 5000);
    EXPECT_LE(m_pBubble->GetTextLabel()->GetSize().width, 194);
    EXPECT_EQ(m_pBubble->GetTextLabel()->GetSize().height, 44);
    EXPECT_EQ(m_pBubble->GetSize().height, 8 + 12 + 44);
    // The second message started a full new period.
    Tick(4000);
    EXPECT_TRUE(m_pBubble->IsVisible());
    Tick(1001);
    EXPECT_FALSE(m_pBubble->IsVisible());

    // Markup that does not parse leaves the bubble as it was.
    m_pBubble->SetText("<Content", 5000);
    EXPECT_FALSE(m_pBubble->IsVisible());
}

TEST_F(DlgTeamPopTest, VipPicturesFollowTheNameWithoutAGap)
{
    CTeamPopTitles titles;
    TitleTemplate title;
    std::memset(static_cast<void*>(&title), 0, sizeof(title));
    title.nColor = 1000;
    titles.m_Titles[31] = title;
    g_pDataTemplate = &titles;
    auto* panel = LoadPanelUi<DlgTeamMemberName>("DlgTeamMemberName.xml", m_pBubble);
    ASSERT_NE(panel, nullptr);
    panel->GetNameLabel()->SetCaption(u"Ann");
    TEAM_MEMBER member;
    member.nGameTitleId = 31;
    member.nSecondTitleId = 99; // no template
    panel->SetVipTitles(&member);
    const int32_t nameEnd = panel->GetNameLabel()->GetPos().x + panel->GetNameLabel()->GetSize().width;
    EXPECT_EQ(panel->GetNameLabel()->GetSize().width, panel->GetNameLabel()->GetTextExtent().width);
    EXPECT_FALSE(panel->GetPellixVipPicture()->IsVisible());
    EXPECT_TRUE(panel->GetGameVipPicture()->IsVisible());
    EXPECT_EQ(panel->GetGameVipPicture()->GetPos().x, nameEnd);
    // Both: the partner-platform picture first.
    titles.m_Titles[99] = title;
    panel->SetVipTitles(&member);
    EXPECT_EQ(panel->GetPellixVipPicture()->GetPos().x, nameEnd);
    EXPECT_EQ(panel->GetGameVipPicture()->GetPos().x, nameEnd + panel->GetPellixVipPicture()->GetSize().width);
    // No member: both hidden.
    panel->SetVipTitles(nullptr);
    EXPECT_FALSE(panel->GetPellixVipPicture()->IsVisible());
    EXPECT_FALSE(panel->GetGameVipPicture()->IsVisible());
    g_pDataTemplate = nullptr;
}

} // namespace
