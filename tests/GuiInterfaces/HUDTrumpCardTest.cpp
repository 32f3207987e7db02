// The talisman card and the synthesis list's row, built from their layouts
// inside a window's layout: the controls they need, what a card accepts
// for each synthesis kind and role, its stars, attack type and level
// buttons, its two events, and a row's look and its drop onto a card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFactory.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDTrumpCard.h"
#include "HUDTrumpItem.h"
#include "HUDWindowManager.h"
#include "KyvText.h"
#include "SlotObject.h"
#include "TalismanWindowTestSupport.h"

namespace {

using talismantest::TalismanSpec;
using talismantest::TalismanWindowTest;

const char kTrumpCardTestHost[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<HUDDialog id="-1" name="TrumpCardHost">
  <Rect x="0" y="0" width="600" height="400"/>
  <Style color="10000" background="10000" split="1000" font="10000"/>
  <Children>
    <HUDTrumpCard id="7" name="Host_Card" DefaultTips="IDS_TRUMPSYNTHESIZE_MAIN_TIPS">
      <Rect x="10" y="10" width="160" height="220"/>
      <Style color="10000" background="10000" split="10000" font="10000"/>
    </HUDTrumpCard>
    <HUDTrumpItem id="8" name="Host_Row">
      <Rect x="200" y="10" width="176" height="40"/>
      <Style color="10000" background="10000" split="10000" font="10000"/>
    </HUDTrumpItem>
  </Children>
</HUDDialog>
)";

class HUDTrumpCardTest : public TalismanWindowTest {
protected:
    void SetUp() override
    {
        TalismanWindowTest::SetUp();
        m_pBed->WriteFile("HUD/TrumpCardHost.xml", kTrumpCardTestHost);
        m_pHost = LoadPlainDialog("TrumpCardHost.xml", GetWindowManager()->FindScreen(kScreenWorld));
        ASSERT_NE(m_pHost, nullptr);
        m_pCard = dynamic_cast<CHUDTrumpCard*>(m_pHost->FindChildByName("Host_Card"));
        m_pRow = dynamic_cast<CHUDTrumpItem*>(m_pHost->FindChildByName("Host_Row"));
        ASSERT_NE(m_pCard, nullptr);
        ASSERT_NE(m_pRow, nullptr);
    }
    static std::string Text(CHUDLabel* label)
    {
        std::string text;
        WideToMultiByte(label->GetCaption().c_str(), text, true);
        return text;
    }
    int32_t ShownStars() const
    {
        int32_t shown = 0;
        for (int32_t i = 0; i < CHUDTrumpCard::kStars; ++i)
            shown += m_pCard->GetStar(i)->IsVisible() ? 1 : 0;
        return shown;
    }

    CHUDDialog* m_pHost = nullptr;
    CHUDTrumpCard* m_pCard = nullptr;
    CHUDTrumpItem* m_pRow = nullptr;
};

TEST_F(HUDTrumpCardTest, TheCardNeedsEveryControlOfItsLayout)
{
    EXPECT_EQ(m_pCard->GetType(), kHUDTypeTrumpCard);
    EXPECT_EQ(m_pCard->GetPictureStyle(), CHUDTrumpCard::kEmptyPicture);
    EXPECT_EQ(ShownStars(), 0);
    for (const char* control : {"DlgTrumpCard_PicTrump", "DlgTrumpCard_PicStar8", "DlgTrumpCard_LblName",
                                "DlgTrumpCard_SlotSpell2", "DlgTrumpCard_BtnBook"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/DlgTrumpCard.xml", LayoutWithout("DlgTrumpCard.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        CHUDDialog* host = LoadPlainDialog("TrumpCardHost.xml", GetWindowManager()->FindScreen(kScreenWorld));
        EXPECT_EQ(host, nullptr);
        EXPECT_NE(m_pBed->ReadFile("HudDebugMsg.log").find("Panel PostAttachXML Failed 7 Host_Card"),
                  std::string::npos);
    }
    m_pBed->WriteFile("HUD/DlgTrumpCard.xml", LayoutWithout("DlgTrumpCard.xml", "DlgTrumpCard_LblName"));
    m_pBed->Engine().ClearConsoleLines();
    LoadPlainDialog("TrumpCardHost.xml", GetWindowManager()->FindScreen(kScreenWorld));
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_pLblName, File GuiInterfaces\\HUDTrumpCard"));
}

TEST_F(HUDTrumpCardTest, TheRowNeedsEveryControlOfItsLayout)
{
    EXPECT_EQ(m_pRow->GetType(), CHUDTrumpItem::kWindowType);
    EXPECT_EQ(m_pRow->GetSlot()->GetSlotKind(), CHUDTrumpItem::kSlotKind);
    for (const char* control : {"DlgTrumpSynthesize_Item_Slot", "DlgTrumpSynthesize_Item_PicSub",
                                "DlgTrumpSynthesize_Item_LblLevel"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/DlgTrumpSynthesize_Item.xml", LayoutWithout("DlgTrumpSynthesize_Item.xml", control));
        EXPECT_EQ(LoadPlainDialog("TrumpCardHost.xml", GetWindowManager()->FindScreen(kScreenWorld)), nullptr);
    }
}

// What each synthesis kind and card role accepts, by the talisman's class
// (the item's iReuseA) and its template's mix limit: the refusal's text in
// the system prompt, or none when accepted.
TEST_F(HUDTrumpCardTest, WhatACardAcceptsFollowsKindRoleClassAndMixLimit)
{
    const struct {
        int32_t kind, role, cls, mixLimit;
        const char* refusal; // null: accepted
    } cases[] = {
        {0, 1, 0, 0, nullptr},
        {0, 1, 3, 0, "IDS_SYNTH_ISNOT_AVATAR_SLT"},
        {0, 2, 2, 0, "IDS_SYNTH_ISNOT_SPELL_SLT"},
        {0, 1, 0, 2, "IDS_TRUMPSYNTHESIZE_DENY_MAIN"},
        {0, 2, 0, 1, "IDS_TRUMPSYNTHESIZE_DENY_VICE"},
        {0, 2, 1, 2, nullptr},
        {1, 1, 1, 0, "IDS_SYNTH_ISNOT_INNATE_SLT"},
        {1, 2, 3, 0, "IDS_SYNTH_ISNOT_AVATAR_SLT"},
        {1, 1, 2, 0, "IDS_SYNTH_ISNOT_SPELL_SLT"},
        {1, 2, 2, 0, nullptr},
        {1, 2, 0, 1, "IDS_TRUMPSYNTHESIZE_DENY_VICE"},
        {2, 1, 1, 0, "IDS_SYNTH_ISNOT_INNATE_SLT"},
        {2, 2, 2, 0, "IDS_SYNTH_ISNOT_SPELL_SLT"},
        {2, 1, 3, 0, "IDS_SYNTH_ISNOT_AVATAR_SLT"},
        {2, 1, 0, 2, nullptr}, // the avatar tab never applies the mix limit
        {2, 2, 3, 1, nullptr},
        {2, 2, 0, 0, "IDS_AVATAR_SYNTH_ISNOT_AVATAR"},
        {2, 0, 0, 0, nullptr},
        {7, 1, 3, 2, nullptr},
    };
    TalismanSpec spec;
    TrumpDetail& record = Carry(0, "tal-c", spec);
    const ITEM_INSTANCE* item = m_Items.GetItem(2, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.role << "/" << c.cls << "/" << c.mixLimit);
        m_Trumps.m_Items[spec.itemId].iReuseA = c.cls;
        m_Trumps.m_Trumps[spec.trumpId].iMixLimit = c.mixLimit;
        m_pCard->SetSynthKind(c.kind);
        m_pCard->SetSubType(c.role);
        ClearPrompt();
        EXPECT_EQ(m_pCard->CanAccept(&record, item, 1), c.refusal ? 0 : 1);
        const std::vector<std::u16string> lines = PromptLines();
        if (c.refusal) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], GetHUDString(c.refusal));
        } else {
            EXPECT_TRUE(lines.empty());
        }
        // Without the message flag nothing is shown.
        ClearPrompt();
        m_pCard->CanAccept(&record, item, 0);
        EXPECT_TRUE(PromptLines().empty());
    }
    // The common checks come first: not a talisman, a timed one, none left.
    m_pCard->SetSynthKind(0);
    m_pCard->SetSubType(1);
    m_Trumps.m_Items[spec.itemId].iReuseA = 0;
    m_Trumps.m_Trumps[spec.trumpId].iMixLimit = 0;
    const struct {
        const char* what;
        const char* refusal;
    } checks[] = {{"type", "IDS_TRUMPSYNTHESIZE_INVALID_TRUMP"},
                  {"life", "IDS_TRUMPSYNTHESIZE_TIME_LIMIT_ITEM"},
                  {"count", "IDS_TRUMPSYNTHESIZE_MIXCOUNT"}};
    for (const auto& check : checks) {
        SCOPED_TRACE(check.what);
        const std::string what = check.what;
        m_Trumps.m_Items[spec.itemId].nItemType = what == "type" ? 2 : 11;
        m_Trumps.m_Items[spec.itemId].iLifeTime = what == "life" ? 3600 : 0;
        record.dwValues[19] = what == "count" ? 0 : 3;
        ClearPrompt();
        EXPECT_EQ(m_pCard->CanAccept(&record, item, 1), 0);
        ASSERT_EQ(PromptLines().size(), 1u);
        EXPECT_EQ(PromptLines()[0], GetHUDString(check.refusal));
    }
    EXPECT_EQ(m_pCard->CanAccept(nullptr, item, 1), 0);
    EXPECT_EQ(m_pCard->CanAccept(&record, nullptr, 1), 0);
}

TEST_F(HUDTrumpCardTest, StarsAttackTypeAndLevelButtonsFollowTheTalisman)
{
    TalismanSpec spec;
    spec.level = 40;
    spec.aptitude = 3000; // grade 9
    TrumpDetail& record = Carry(3, "tal-s", spec);
    const ITEM_INSTANCE* item = m_Items.GetItem(2, 3);
    const struct {
        int32_t mask;
        int32_t style;
        const char* key;
    } masks[] = {{0x18, 1011, "IDS_TRUMPSYNTHESIZE_MAGIC_DEF"},
                 {0x20, 1013, "IDS_TRUMPSYNTHESIZE_PHYSICAL_ATTACK"},
                 {0x2, 1009, "IDS_TRUMPSYNTHESIZE_MAGIC_ATTACK"}};
    for (const auto& m : masks) {
        SCOPED_TRACE(m.mask);
        m_Trumps.m_Trumps[spec.trumpId].iMainCapacity = m.mask;
        ASSERT_EQ(m_pCard->SetTrump(&record, item), 1);
        EXPECT_EQ(m_pCard->GetAttackType()->GetBGStyle(), GetHUDRes()->GetBGStyle(m.style));
        EXPECT_NE(m_pCard->GetAttackType()->GetTips(), nullptr);
    }
    EXPECT_EQ(ShownStars(), 9);
    EXPECT_EQ(m_pCard->GetBagSlot(), 3);

    // Level 40 is the innate tab's cap: no level buttons; the spell tab's
    // cap is 50.
    m_pCard->SetSynthKind(0);
    EXPECT_FALSE(m_pCard->GetBodyButton()->IsVisible());
    EXPECT_FALSE(m_pCard->GetBookButton()->IsVisible());
    m_pCard->SetSynthKind(1);
    EXPECT_TRUE(m_pCard->GetBodyButton()->IsVisible());
    EXPECT_TRUE(m_pCard->GetBookButton()->IsVisible());

    // Grade 1 shows one star; a talisman without its template leaves the
    // card empty.
    for (int i = 0; i < 5; ++i)
        record.dwValues[11 + i] = 1000;
    ASSERT_EQ(m_pCard->SetTrump(&record, item), 1);
    EXPECT_EQ(ShownStars(), 1);
    record.dwValues[1] = 4242;
    EXPECT_EQ(m_pCard->SetTrump(&record, item), 0);
    EXPECT_EQ(ShownStars(), 0);
    EXPECT_EQ(m_pCard->GetPictureStyle(), CHUDTrumpCard::kEmptyPicture);
    // The emptied card's attack type has no tooltip left.
    EXPECT_EQ(m_pCard->GetAttackType()->GetBGStyle(), GetHUDRes()->GetBGStyle(10000));
    EXPECT_EQ(m_pCard->GetAttackType()->GetTips(), nullptr);
    EXPECT_EQ(m_pCard->GetBagSlot(), -1);
}

// The right click counts only when it was pressed on the card too.
TEST_F(HUDTrumpCardTest, ARightClickNeedsThePressOnTheCard)
{
    m_pHost->Show(true);
    int32_t clicks = 0;
    m_pCard->AddEventHandler(this, kTrumpCardEventRightClick, [&clicks](CHUDMessage*) { ++clicks; });
    const HUD_POSITION at = m_pCard->GetScreenPos();
    EXPECT_TRUE(m_pBed->RightClick(at.x + 20, at.y + 20) >= 0);
    EXPECT_EQ(clicks, 1);
    // Pressed on the card, let go elsewhere; then pressed elsewhere and let
    // go on the card: no click.
    const HUD_POSITION away(at.x + 20, at.y + m_pCard->GetSize().height + 60);
    m_pBed->MouseMove(at.x + 20, at.y + 20);
    m_pBed->RightDown(at.x + 20, at.y + 20);
    m_pBed->MouseMove(away.x, away.y);
    m_pBed->RightUp(away.x, away.y);
    EXPECT_EQ(clicks, 1);
    m_pBed->RightDown(away.x, away.y);
    m_pBed->MouseMove(at.x + 20, at.y + 20);
    m_pBed->RightUp(at.x + 20, at.y + 20);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(m_pBed->RightClick(at.x + 20, at.y + 20) >= 0);
    EXPECT_EQ(clicks, 2);
}

TEST_F(HUDTrumpCardTest, ARowShowsItsTalismanAndDropsItOnACard)
{
    TalismanSpec spec;
    spec.level = 45;
    TrumpDetail& record = Carry(5, "tal-r", spec);
    const ITEM_INSTANCE* item = m_Items.GetItem(2, 5);
    const struct {
        int32_t mixLimit;
        bool main, sub;
    } limits[] = {{0, true, true}, {1, true, false}, {2, false, true}};
    for (const auto& l : limits) {
        SCOPED_TRACE(l.mixLimit);
        m_Trumps.m_Trumps[spec.trumpId].iMixLimit = l.mixLimit;
        ASSERT_EQ(m_pRow->SetTrump(&record, item), 1);
        EXPECT_EQ(m_pRow->GetMainMark()->IsVisible(), l.main);
        EXPECT_EQ(m_pRow->GetSubMark()->IsVisible(), l.sub);
    }
    EXPECT_EQ(Text(m_pRow->GetNameLabel()), "talisman900");
    EXPECT_EQ(m_pRow->GetSlot()->GetSlotIndex(), 5);
    // Level 45: below the spell tab's cap of 50, past the innate tab's 40.
    m_pRow->SetSynthKind(1);
    EXPECT_TRUE(m_pRow->GetBodyButton()->IsVisible());
    EXPECT_TRUE(m_pRow->GetBookButton()->IsVisible());
    m_pRow->SetSynthKind(0);
    EXPECT_FALSE(m_pRow->GetBodyButton()->IsVisible());
    EXPECT_FALSE(m_pRow->GetBookButton()->IsVisible());

    // In use: greyed and not draggable.
    m_pRow->SetEnabled(0);
    EXPECT_FALSE(m_pRow->GetSlot()->IsActive());
    EXPECT_EQ(m_pRow->GetSlot()->GetObjectState() & 0x1, 0x1);
    m_pRow->SetEnabled(1);
    EXPECT_TRUE(m_pRow->GetSlot()->IsActive());
    EXPECT_EQ(m_pRow->GetSlot()->GetObjectState() & 0x1, 0);

    // A drag over the card is allowed; the drop hands the card the bag
    // place when the card accepts the talisman.
    std::vector<std::pair<int32_t, int32_t>> drops;
    m_pCard->AddEventHandler(this, kTrumpCardEventDropped, [&drops](CHUDMessage* message) {
        auto* pair = static_cast<CHUDIntPairMessage*>(message);
        drops.push_back({pair->m_Value1, pair->m_Value2});
    });
    m_pCard->SetSynthKind(0);
    m_pCard->SetSubType(CHUDTrumpCard::ROLE_MAIN);
    m_Trumps.m_Trumps[spec.trumpId].iMixLimit = 0;
    CSlotDragData payload;
    CHUDDragMessage drag(m_pRow->GetSlot(), &payload);
    EXPECT_EQ(drag.CanDrop(m_pCard), 1);
    EXPECT_EQ(drag.CanDrop(m_pHost), 0);
    drag.Drop(m_pCard);
    EXPECT_EQ(drops, (std::vector<std::pair<int32_t, int32_t>>{{2, 5}}));
    // Refused on the sub card of a talisman that may not be a sub.
    m_Trumps.m_Trumps[spec.trumpId].iMixLimit = 1;
    m_pCard->SetSubType(CHUDTrumpCard::ROLE_SUB);
    drag.Drop(m_pCard);
    EXPECT_EQ(drops.size(), 1u);

    EXPECT_EQ(m_pRow->SetTrump(nullptr, item), 0);
    EXPECT_FALSE(m_pRow->GetMainMark()->IsVisible());
    EXPECT_EQ(m_pRow->GetSlot()->GetObject(), nullptr);
}

} // namespace
