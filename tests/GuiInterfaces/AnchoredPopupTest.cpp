// The anchored pop-up's placement next to its anchor.
#include <gtest/gtest.h>

#include "AnchoredPopup.h"
#include "HUDRichLabel.h"
#include "HUDSystem.h"
#include "RichTextMarkup.h"
#include "ShellTestSupport.h"

namespace shelltest {
namespace {

// Builds a real pop-up with one small arrow window and one offset for each placement, then checks
// which placement an anchor and a screen width select, which arrow shows and where the window
// lands. Placement i has the offset (i, 2 * i), so the final position itself tells which offset
// was applied. The arrays must be filled before a case places the pop-up, and the screen size
// belongs to the HUD system, so it outlives the pop-up.
class AnchoredPopupTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        m_Popup = new CAnchoredPopup();
        for (int32_t i = 0; i < CAnchoredPopup::kPlacements; ++i) {
            m_Popup->m_Arrows[size_t(i)] = new CHUDWindow(2, m_Popup, 100 + i, HUD_RECT(0, 0, 8, 8));
            m_Popup->m_Offsets[size_t(i)] = HUD_POSITION(i, 2 * i);
        }
    }
    void TearDown() override
    {
        delete m_Popup;
        ClientTest::TearDown();
    }
    void Resize(int32_t width, int32_t height) { m_Popup->SetSize(HUD_SIZE(width, height)); }

    CAnchoredPopup* m_Popup = nullptr;
};

TEST_F(AnchoredPopupTest, ThePlacementKeepsTheWindowOnTheScreen)
{
    // The screen height stays at 768. An anchor at y = 760 still gives placement 5, like the one
    // at y = 384, so nearness to the bottom edge selects no placement of its own.
    struct Case {
        const char* name;
        int32_t screenWidth;
        HUD_POSITION anchor;
        int32_t placement;
    };
    // A 200 x 100 window.
    const Case cases[] = {
        {"top left", 1024, {10, 10}, 0},
        {"top band", 1024, {500, 50}, 1},
        {"top right", 1024, {900, 50}, 3},
        {"left edge", 1024, {100, 400}, 4},
        {"right edge", 1024, {900, 400}, 7},
        {"middle", 1024, {512, 384}, 5},
        {"near the bottom", 1024, {512, 760}, 5},
        {"narrow screen: left wins over right, top", 300, {150, 50}, 0},
        {"narrow screen: left wins over right", 300, {150, 400}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetHUDSystem()->SetScreenSize(c.screenWidth, 768);
        Resize(200, 100);
        m_Popup->SetAnchorAndPlace(c.anchor);
        EXPECT_EQ(m_Popup->GetPlacement(), c.placement);
        for (int32_t i = 0; i < CAnchoredPopup::kPlacements; ++i)
            EXPECT_EQ(m_Popup->m_Arrows[size_t(i)]->IsVisible(), i == c.placement) << i;
        const HUD_POSITION at = m_Popup->GetPos();
        // The offset is subtracted from the anchor: (900, 50) with placement 3 must end at (897,
        // 44).
        EXPECT_EQ(at.x, c.anchor.x - c.placement);
        EXPECT_EQ(at.y, c.anchor.y - 2 * c.placement);
    }
    // The last cases leave the width at 300.
    GetHUDSystem()->SetScreenSize(1024, 768);
}

TEST_F(AnchoredPopupTest, SetAnchorKeepsThePlacement)
{
    Resize(200, 100);
    m_Popup->SetAnchorAndPlace(HUD_POSITION(10, 10));
    // SetAnchorAndPlace would choose placement 5 for this point. SetAnchor moves the window but
    // keeps placement 0, whose offset is (0, 0), so x is exactly 512.
    m_Popup->SetAnchor(HUD_POSITION(512, 384));
    EXPECT_EQ(m_Popup->GetPlacement(), 0);
    EXPECT_TRUE(m_Popup->m_Arrows[0]->IsVisible());
    EXPECT_EQ(m_Popup->GetPos().x, 512);
    // Reset also nulls the arrow pointers, so m_Arrows must not be followed after it.
    m_Popup->Reset();
    EXPECT_EQ(m_Popup->GetPlacement(), 5);
    EXPECT_EQ(m_Popup->GetAnchor().x, 200);
    EXPECT_EQ(m_Popup->m_Arrows[0], nullptr);
}

TEST_F(AnchoredPopupTest, TheTextReplacesTheLabelsContent)
{
    auto paragraphs = [](int count) {
        std::string doc = GetRichMarkupOpen(1);
        for (int i = 0; i < count; ++i)
            doc += "<Paragraph><String color=\"0xffffffff\">hint</String></Paragraph>";
        return doc + GetRichMarkupClose(1);
    };
    EXPECT_EQ(m_Popup->SetText(paragraphs(1).c_str()), 0) << "no label";

    auto* label = new CHUDRichLabel(m_Popup, 200, HUD_RECT(0, 0, 180, 60));
    m_Popup->m_pTextLabel = label;
    EXPECT_EQ(m_Popup->SetText(paragraphs(2).c_str()), 1);
    EXPECT_EQ(label->GetParagraphs().size(), 2u);
    // One paragraph after two must leave one; three would mean that the text was appended.
    EXPECT_EQ(m_Popup->SetText(paragraphs(1).c_str()), 1);
    EXPECT_EQ(label->GetParagraphs().size(), 1u);
    m_Popup->SetText(nullptr);
    EXPECT_TRUE(label->GetParagraphs().empty());
}

} // namespace
} // namespace shelltest
