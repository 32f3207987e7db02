// The gained-items display: built from its layout (a missing slot fails it
// with the log line), the kinds it shows, the two seconds before the fade
// of 60 alpha a second, the five slots of the last six gains, the counts,
// and the map change that clears it.
#include "ItemTestSupport.h"

#include <string>

#include "DlgShowGainItem.h"
#include "HUDSlot.h"
#include "HUDText.h"
#include "SlotObject.h"

namespace {

// Base of the eight shown ids: SetUp registers 8100 to 8107 and the tests gain 8100 + n, so a test
// that needs more distinct ids has to widen that loop too.
constexpr uint32_t kGainShownItem = 8100;   // kind 9: shown
constexpr uint32_t kGainMaterialItem = 8200; // kind 3: not shown

class DlgShowGainItemTest : public itemtest::ItemWindowTest {
protected:
    void SetUp() override
    {
        ItemWindowTest::SetUp();
        // The layout has to be in the bed's HUD folder before LoadWorld asks for it.
        m_pBed->WriteFile("HUD/DlgGetItem.xml", logintest::ReadSourceFile("DlgGetItem.xml"));
        for (uint32_t n = 0; n < 8; ++n)
            m_ItemData.AddItem(kGainShownItem + n, 9);
        m_ItemData.AddItem(kGainMaterialItem, 3);
        m_pGain = LoadWorld<DlgShowGainItem>("DlgGetItem.xml");
        ASSERT_NE(m_pGain, nullptr);
    }
    // The notice body is the template id and then the count, 32 bits each.
    void Gain(uint32_t templateId, uint32_t count = 1)
    {
        Notify(INLMSG_GAIN_ITEM, [templateId, count](IMessageWriter& w) {
            w.WriteBits(templateId, 32);
            w.WriteBits(count, 32);
        });
    }
    // Gives 0 for a slot without an object and also for a hidden slot that still holds one, so 0
    // means nothing is seen there.
    uint32_t SlotTemplate(int32_t index) const
    {
        const CSlotObject* object = m_pGain->GetSlot(index)->GetObject();
        return object && m_pGain->GetSlot(index)->IsVisible() ? uint32_t(object->GetID()) : 0;
    }
    // An empty string covers a missing object, a missing count text and a blank text alike.
    std::u16string SlotCount(int32_t index) const
    {
        const CSlotObject* object = m_pGain->GetSlot(index)->GetObject();
        const CHUDText* text = object ? object->GetCountText() : nullptr;
        return text ? text->GetText() : std::u16string();
    }

    DlgShowGainItem* m_pGain = nullptr;
};

} // namespace

TEST_F(DlgShowGainItemTest, BuildsFromItsLayoutHiddenAndAMissingSlotFailsItWithTheLogLine)
{
    EXPECT_FALSE(m_pGain->IsVisible());
    for (int32_t i = 0; i < DlgShowGainItem::SLOT_COUNT; ++i) {
        EXPECT_FALSE(m_pGain->GetSlot(i)->IsActive()) << i;
    }
    const struct {
        const char* control;
        const char* member;
    } cases[] = {{"DlgGetItem_Slot4", "m_pItemSlot[SLOT_1]"}, {"DlgGetItem_Slot", "m_pItemSlot[SLOT_5]"}};
    // Removing the control numbered 4 is logged as SLOT_1 and the one without a number as SLOT_5,
    // so at both ends the names run against the member order.
    for (const auto& c : cases) {
        m_pBed->WriteFile("HUD/DlgGetItem.xml", LayoutWithout("DlgGetItem.xml", c.control));
        // Without this, a line logged for the previous case could satisfy the search below.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgShowGainItem>("DlgGetItem.xml"), nullptr) << c.control;
        bool logged = false;
        for (const std::string& line : m_pBed->Engine().GetConsoleLines())
            logged = logged || (line.find(c.member) != std::string::npos &&
                                line.find("GuiInterfaces\\DlgShowGainItem") != std::string::npos);
        EXPECT_TRUE(logged) << c.control;
    }
}

TEST_F(DlgShowGainItemTest, OnlyShownKindsAppearWithTheirCounts)
{
    Gain(kGainMaterialItem, 5);
    EXPECT_FALSE(m_pGain->IsVisible());
    EXPECT_TRUE(m_pGain->GetGains().empty());
    Gain(kGainShownItem, 1);
    Gain(kGainShownItem + 1, 12);
    EXPECT_TRUE(m_pGain->IsVisible());
    // The window shows as soon as the notice arrives, but the slots are read only after a frame
    // has run.
    m_pBed->Frame(16);
    EXPECT_EQ(SlotTemplate(0), kGainShownItem);
    EXPECT_EQ(SlotCount(0), u"");
    EXPECT_EQ(SlotTemplate(1), kGainShownItem + 1);
    EXPECT_EQ(SlotCount(1), u"12");
    EXPECT_EQ(SlotTemplate(2), 0u);
}

TEST_F(DlgShowGainItemTest, EachGainStaysTwoSecondsThenFadesSixtyAlphaASecond)
{
    Gain(kGainShownItem);
    const struct {
        uint32_t stepMs;
        // The first three steps add up to exactly 2000 ms, still at 255. Then 60 a second: 255 -
        // 60 = 195, 195 - 120 = 75, 75 - 60 = 15, and 250 ms takes the last 15, which removes the
        // entry.
        int32_t alpha; // -1: gone
    } steps[] = {{1000, 255}, {999, 255}, {1, 255}, {1000, 195}, {2000, 75}, {1000, 15}, {250, -1}};
    for (const auto& s : steps) {
        m_pBed->Frame(s.stepMs);
        if (s.alpha < 0) {
            EXPECT_TRUE(m_pGain->GetGains().empty());
            EXPECT_FALSE(m_pGain->IsVisible());
        } else {
            // Stops the test here if the list is empty, since the next check reads entry 0.
            ASSERT_EQ(m_pGain->GetGains().size(), 1u);
            // Seconds are floats: a unit either way.
            EXPECT_NEAR(m_pGain->GetGains()[0].nAlpha, s.alpha, 1);
        }
    }
}

TEST_F(DlgShowGainItemTest, SevenQuickGainsShowTheOldestFiveOfTheLastSix)
{
    // Gains 8100 to 8106 overflow the six kept, so 8100 is dropped. Slots 0 to 4 then show 8101 to
    // 8105, and 8106 is kept without a slot.
    for (uint32_t n = 0; n < 7; ++n)
        Gain(kGainShownItem + n);
    ASSERT_EQ(m_pGain->GetGains().size(), DlgShowGainItem::kMaxGains);
    m_pBed->Frame(16);
    for (int32_t i = 0; i < DlgShowGainItem::SLOT_COUNT; ++i)
        EXPECT_EQ(SlotTemplate(i), kGainShownItem + 1 + uint32_t(i)) << i;

    // A map change clears the display at once.
    Notify(INLMSG_NOTIFY_GOTO_MAP);
    EXPECT_TRUE(m_pGain->GetGains().empty());
    EXPECT_FALSE(m_pGain->IsVisible());
}
