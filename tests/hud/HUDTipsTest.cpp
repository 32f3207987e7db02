// Tooltips: the placement rule, the text box and its frame, the reference
// count shared by owners, and a window's tooltip drawn while hovered.
#include <gtest/gtest.h>

#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDTips.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

static bool operator==(const HUD_POSITION& a, const HUD_POSITION& b)
{
    return a.x == b.x && a.y == b.y;
}

namespace {

// A box of a fixed size that records where it was drawn.
class CFixedTips : public IHUDTips {
public:
    explicit CFixedTips(HUD_SIZE size) { m_Size = size; m_bHasContent = true; }
    int DrawAt(const HUD_POSITION& position) override
    {
        drawn.push_back(position);
        return 1;
    }
    void Release() override { DropRef(); }
    std::vector<HUD_POSITION> drawn;
};

CHudTestBed::Options Screen1024()
{
    CHudTestBed::Options options;
    options.width = 1024;
    options.height = 768;
    return options;
}

class HUDTipsTest : public ::testing::Test {
protected:
    HUDTipsTest() : m_Bed(Screen1024())
    {
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 1024, 768));
        m_pScreen->AddWindow(m_pDialog);
    }

    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
};

TEST_F(HUDTipsTest, PlacementKeepsTheBoxOnTheScreen)
{
    struct Case {
        HUD_POSITION pointer;
        HUD_SIZE box;
        HUD_POSITION placed;
    } cases[] = {
        {{100, 100}, {200, 50}, {132, 132}},   // below and right of the pointer
        {{900, 100}, {200, 50}, {700, 132}},   // no room on the right
        {{100, 740}, {200, 50}, {100, 690}},   // no room below: above, no offset
        {{1000, 740}, {200, 50}, {800, 690}},  // bottom-right corner
        {{100, 100}, {1100, 50}, {-38, 132}},  // wider than the screen: centred
        {{100, 100}, {200, 900}, {100, -66}},  // taller than the screen: above, then centred
    };
    for (const Case& c : cases) {
        CFixedTips tips(c.box);
        tips.SetEnabled(true);
        EXPECT_EQ(tips.Show(c.pointer), 1);
        ASSERT_EQ(tips.drawn.size(), 1u);
        EXPECT_EQ(tips.drawn[0], c.placed) << c.pointer.x << "," << c.pointer.y;
        EXPECT_EQ(tips.GetPos(), c.placed);
    }
    // Not enabled, or without content: never placed nor drawn.
    CFixedTips off({200, 50});
    EXPECT_EQ(off.Show({100, 100}), 0);
    EXPECT_TRUE(off.drawn.empty());
    EXPECT_EQ(off.GetPos(), HUD_POSITION(0, 0));
}

TEST_F(HUDTipsTest, TextBoxIsTheTextPlusTheFrameBorders)
{
    CHUDTips* one = GetHUDSystem()->AllocTips();
    CHUDTips* two = GetHUDSystem()->AllocTips();
    ASSERT_EQ(one->SetText(u"Sword"), 1);
    ASSERT_EQ(two->SetText(u"Sword\nShield"), 1);
    EXPECT_TRUE(one->HasContent());
    CHUDSplitFrame frame;
    frame.SetStyle(GetHUDRes()->GetSplitStyle(1005));
    const HUD_SIZE border = frame.GetBorderSize();
    CHUDTips* three = GetHUDSystem()->AllocTips();
    ASSERT_EQ(three->SetText(u"Shield"), 1);
    EXPECT_EQ(two->GetSize().height - border.height, 2 * (one->GetSize().height - border.height));
    EXPECT_EQ(two->GetSize().width, std::max(one->GetSize().width, three->GetSize().width));
    EXPECT_EQ(one->GetSize().width - border.width, one->GetTextRect().width);
    three->Release();
    EXPECT_EQ(two->GetTextRect().x, frame.GetPieceRect(1, 1).x);
    one->Release();
    two->Release();
}

TEST_F(HUDTipsTest, OwnersShareOneReferenceEachAndTheLastReturnsItToThePool)
{
    auto* a = new CHUDLabel(m_pDialog, 1, HUD_RECT(10, 10, 50, 20));
    auto* b = new CHUDLabel(m_pDialog, 2, HUD_RECT(10, 40, 50, 20));
    CHUDTips* tips = GetHUDSystem()->AllocTips();
    tips->SetText(u"Shared");
    a->SetTips(tips, true);
    b->SetTips(tips, false);
    EXPECT_EQ(tips->GetRefCount(), 2);
    EXPECT_FALSE(tips->IsEnabled()) << "the last owner's show flag";
    a->SetTips(tips, true); // the same one again keeps it alive
    EXPECT_EQ(tips->GetRefCount(), 2);
    m_pDialog->DeleteChild(a);
    EXPECT_EQ(tips->GetRefCount(), 1);
    b->SetTips(nullptr, true);
    EXPECT_EQ(b->GetTips(), nullptr);
    EXPECT_EQ(GetHUDSystem()->AllocTips(), tips) << "given back to the pool";
    GetHUDSystem()->FreeTips(tips);

    // Text tooltips: an empty text installs nothing and keeps the old one.
    EXPECT_EQ(b->SetTipsText(u"Hello", true), 1);
    IHUDTips* hello = b->GetTips();
    EXPECT_EQ(b->SetTipsText(u"", true), 0);
    EXPECT_EQ(b->GetTips(), hello);
    EXPECT_EQ(static_cast<CHUDTips*>(hello)->GetText(), u"Hello");
}

TEST_F(HUDTipsTest, WindowTooltipDrawsOnlyWhileHoveredAndShownInFront)
{
    auto* label = new CHUDLabel(m_pDialog, 1, HUD_RECT(100, 100, 60, 20));
    ASSERT_EQ(label->SetTipsText(u"Tip", true), 1);
    auto text = [&] {
        bool found = false;
        for (const std::u16string& line : m_Bed.DecodeText(m_Bed.Frame()))
            found = found || line.find(u"Tip") != std::u16string::npos;
        return found;
    };
    m_Bed.MouseMove(500, 500);
    EXPECT_FALSE(text());
    m_Bed.MouseMove(110, 105);
    EXPECT_TRUE(text());
    label->EnableTips(false);
    EXPECT_FALSE(text());
    label->EnableTips(true);
    label->GetTips()->SetEnabled(false);
    EXPECT_FALSE(text());
    label->GetTips()->SetEnabled(true);
    // Drawn at the depth of 0.1, so in front of the rest.
    const CHudFrame& frame = m_Bed.Frame();
    bool front = false;
    for (const CRecordedDraw& draw : frame.m_Draws)
        for (const LT_POLYGT4& q : draw.m_Quads)
            front = front || (q.verts[0].z > 0.09f && q.verts[0].z < 0.11f);
    EXPECT_TRUE(front);
}

} // namespace
