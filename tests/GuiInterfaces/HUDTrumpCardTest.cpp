// The talisman card and the synthesis list's row, built from their layouts
// inside a window's layout: the controls they need, what a card accepts
// for each synthesis kind and role, its stars, attack type and level
// buttons, its two events, and a row's look and its drop onto a card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFactory.h"
#include "TalismanTestWords.h"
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

// A card refuses what is not a talisman, then a talisman without its
// template (silently), a timed one and one without synthesis left. The
// record names no template (the word the card once read it from does not
// count): every talisman is refused without a word, whatever kind, role,
// class or mix limit apply; only a non-talisman is told.
TEST_F(HUDTrumpCardTest, ACardRefusesEveryTalismanWhoseRecordNamesNoTemplate)
{
    TalismanSpec spec;
    TrumpDetail& record = Carry(0, "tal-c", spec);
    const ITEM_INSTANCE* item = m_Items.GetItem(2, 0);
    const struct {
        const char* what;
        int32_t kind, role, cls, mixLimit;
        const char* refusal;
    } checks[] = {
        {"type", 0, 1, 0, 0, "IDS_TRUMPSYNTHESIZE_INVALID_TRUMP"},
        {"life", 0, 1, 0, 0, nullptr},
        {"innate main", 0, 1, 0, 0, nullptr},
        {"innate sub", 0, 2, 1, 2, nullptr},
        {"spell", 1, 2, 2, 0, nullptr},
        {"avatar", 2, 2, 3, 1, nullptr},
    };
    for (const auto& check : checks) {
        SCOPED_TRACE(check.what);
        const std::string what = check.what;
        m_Trumps.m_Items[spec.itemId].nItemType = what == "type" ? 2 : 11;
        m_Trumps.m_Items[spec.itemId].iLifeTime = what == "life" ? 3600 : 0;
        m_Trumps.m_Items[spec.itemId].iReuseA = check.cls;
        m_Trumps.m_Trumps[spec.trumpId].iMixLimit = check.mixLimit;
        m_pCard->SetSynthKind(check.kind);
        m_pCard->SetSubType(check.role);
        ClearPrompt();
        EXPECT_EQ(m_pCard->CanAccept(&record, item, 1), 0);
        if (check.refusal) {
            ASSERT_EQ(PromptLines().size(), 1u);
            EXPECT_EQ(PromptLines()[0], GetHUDString(check.refusal));
        } else {
            EXPECT_TRUE(PromptLines().empty());
        }
        // Without the message flag nothing is shown.
        ClearPrompt();
        EXPECT_EQ(m_pCard->CanAccept(&record, item, 0), 0);
        EXPECT_TRUE(PromptLines().empty());
    }
    EXPECT_EQ(m_pCard->CanAccept(nullptr, item, 1), 0);
    EXPECT_EQ(m_pCard->CanAccept(&record, nullptr, 1), 0);
}

// The card shows a talisman by its template, which the record does not name
// (the word the card once read it from does not count): the card stays
// empty, with no stars and no bag place.
TEST_F(HUDTrumpCardTest, ACardShowsNoTalismanWhoseRecordNamesNoTemplate)
{
    TalismanSpec spec;
    spec.level = 40;
    spec.aptitude = 3000;
    TrumpDetail& record = Carry(3, "tal-s", spec);
    const ITEM_INSTANCE* item = m_Items.GetItem(2, 3);
    m_Trumps.m_Trumps[spec.trumpId].iMainCapacity = 0x2;
    EXPECT_EQ(m_pCard->SetTrump(&record, item), 0);
    EXPECT_EQ(ShownStars(), 0);
    EXPECT_EQ(m_pCard->GetPictureStyle(), CHUDTrumpCard::kEmptyPicture);
    // The emptied card's attack type has no tooltip left.
    EXPECT_EQ(m_pCard->GetAttackType()->GetBGStyle(), GetHUDRes()->GetBGStyle(10000));
    EXPECT_EQ(m_pCard->GetAttackType()->GetTips(), nullptr);
    EXPECT_EQ(m_pCard->GetBagSlot(), -1);
    EXPECT_EQ(m_pCard->SetTrump(nullptr, item), 0);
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

// A row shows its talisman by its template, which the record does not name:
// the row stays empty and offers nothing to drag onto a card.
TEST_F(HUDTrumpCardTest, ARowShowsNoTalismanWhoseRecordNamesNoTemplate)
{
    TalismanSpec spec;
    spec.level = 45;
    TrumpDetail& record = Carry(5, "tal-r", spec);
    const ITEM_INSTANCE* item = m_Items.GetItem(2, 5);
    for (int32_t mixLimit : {0, 1, 2}) {
        SCOPED_TRACE(mixLimit);
        m_Trumps.m_Trumps[spec.trumpId].iMixLimit = mixLimit;
        EXPECT_EQ(m_pRow->SetTrump(&record, item), 0);
        EXPECT_FALSE(m_pRow->GetMainMark()->IsVisible());
        EXPECT_FALSE(m_pRow->GetSubMark()->IsVisible());
        EXPECT_EQ(m_pRow->GetSlot()->GetObject(), nullptr);
    }
    EXPECT_EQ(m_pRow->SetTrump(nullptr, item), 0);
}

} // namespace
