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

// A card refuses what is not a talisman, then a talisman whose item has no
// talisman template (silently), a timed one, then by synthesis kind, role,
// class and mix limit. The talisman template is the item's: the record
// names none. The record holds no remaining synthesis count, so that never
// refuses (the server has the last word).
TEST_F(HUDTrumpCardTest, ACardAcceptsByKindRoleClassAndMixLimit)
{
    TalismanSpec spec;
    TrumpDetail& record = Carry(0, "tal-c", spec);
    const ITEM_INSTANCE* item = m_Items.GetItem(2, 0);
    const struct {
        const char* what;
        int32_t kind, role, cls, mixLimit;
        int accepted;
        const char* refusal;
    } checks[] = {
        {"type", 0, 1, 0, 0, 0, "IDS_TRUMPSYNTHESIZE_INVALID_TRUMP"},
        {"no template", 0, 1, 0, 0, 0, nullptr},
        {"life", 0, 1, 0, 0, 0, "IDS_TRUMPSYNTHESIZE_TIME_LIMIT_ITEM"},
        {"innate main", 0, 1, 0, 0, 1, nullptr},
        {"innate main, sub only", 0, 1, 0, 2, 0, "IDS_TRUMPSYNTHESIZE_DENY_MAIN"},
        {"innate sub, main only", 0, 2, 1, 1, 0, "IDS_TRUMPSYNTHESIZE_DENY_VICE"},
        {"innate, avatar class", 0, 1, 3, 0, 0, "IDS_SYNTH_ISNOT_AVATAR_SLT"},
        {"spell main, spell class", 1, 1, 2, 0, 0, "IDS_SYNTH_ISNOT_SPELL_SLT"},
        {"spell sub, spell class", 1, 2, 2, 0, 1, nullptr},
        {"avatar sub, avatar class", 2, 2, 3, 1, 1, nullptr},
        {"avatar main, avatar class", 2, 1, 3, 0, 0, "IDS_SYNTH_ISNOT_AVATAR_SLT"},
        {"avatar sub, ordinary", 2, 2, 0, 0, 0, "IDS_AVATAR_SYNTH_ISNOT_AVATAR"},
    };
    for (const auto& check : checks) {
        SCOPED_TRACE(check.what);
        const std::string what = check.what;
        m_Trumps.m_Items[spec.itemId].nItemType = what == "type" ? 2 : 11;
        m_Trumps.m_Items[spec.itemId].iLifeTime = what == "life" ? 3600 : 0;
        m_Trumps.m_Items[spec.itemId].iReuseA = check.cls;
        if (what == "no template")
            m_Trumps.m_Trumps.erase(spec.itemId);
        else
            m_Trumps.AddTrump(spec.itemId, spec.itemId).iMixLimit = check.mixLimit;
        m_pCard->SetSynthKind(check.kind);
        m_pCard->SetSubType(check.role);
        ClearPrompt();
        EXPECT_EQ(m_pCard->CanAccept(&record, item, 1), check.accepted);
        if (check.refusal) {
            ASSERT_EQ(PromptLines().size(), 1u);
            EXPECT_EQ(PromptLines()[0], GetHUDString(check.refusal));
        } else {
            EXPECT_TRUE(PromptLines().empty());
        }
        // Without the message flag nothing is shown.
        ClearPrompt();
        EXPECT_EQ(m_pCard->CanAccept(&record, item, 0), check.accepted);
        EXPECT_TRUE(PromptLines().empty());
    }
    EXPECT_EQ(m_pCard->CanAccept(nullptr, item, 1), 0);
    EXPECT_EQ(m_pCard->CanAccept(&record, nullptr, 1), 0);
}

// The card shows a talisman through its item's talisman template: the
// name of the item the template names, the attack type of its main
// capacity, its card picture, the record's level, the item slot and the bag
// place. The record holds no aptitudes, so no grade: no stars. An item
// without a talisman template leaves the card empty.
TEST_F(HUDTrumpCardTest, ACardShowsATalismanThroughItsItem)
{
    TalismanSpec spec;
    spec.level = 40;
    TrumpDetail& record = Carry(3, "tal-s", spec);
    const ITEM_INSTANCE* item = m_Items.GetItem(2, 3);
    TrumpTemplate& trump = m_Trumps.m_Trumps[spec.itemId];
    trump.iMainCapacity = 0x2 | 0x8;
    trump.nCardIcon = 1013;
    ASSERT_EQ(m_pCard->SetTrump(&record, item), 1);
    EXPECT_EQ(Text(m_pCard->GetNameLabel()), "talisman900");
    EXPECT_EQ(Text(m_pCard->GetLevelLabel()), "Level 40");
    EXPECT_EQ(Text(m_pCard->GetAttackLabel()), "");
    EXPECT_EQ(m_pCard->GetAttackType()->GetBGStyle(), GetHUDRes()->GetBGStyle(1009));
    ASSERT_NE(m_pCard->GetAttackType()->GetTips(), nullptr);
    EXPECT_EQ(m_pCard->GetPictureStyle(), 1013);
    EXPECT_EQ(ShownStars(), 0);
    ASSERT_NE(m_pCard->GetItemSlot()->GetObject(), nullptr);
    EXPECT_EQ(m_pCard->GetItemSlot()->GetObject()->GetID(), int32_t(spec.itemId));
    EXPECT_EQ(m_pCard->GetBagSlot(), 3);
    EXPECT_EQ(m_pCard->GetTrumpItem(), item);

    m_Trumps.m_Trumps.erase(spec.itemId);
    EXPECT_EQ(m_pCard->SetTrump(&record, item), 0);
    EXPECT_EQ(m_pCard->GetPictureStyle(), CHUDTrumpCard::kEmptyPicture);
    EXPECT_EQ(m_pCard->GetAttackType()->GetBGStyle(), GetHUDRes()->GetBGStyle(10000));
    EXPECT_EQ(m_pCard->GetAttackType()->GetTips(), nullptr);
    EXPECT_EQ(m_pCard->GetBagSlot(), -1);
    EXPECT_EQ(m_pCard->SetTrump(nullptr, item), 0);
}

// The pool charge's question runs server messages: an inventory message
// while it is up resizes the bag (the talisman's record moves in memory) and
// puts the talisman at another slot. The OK charges the talisman where it is
// now, found again by its key.
TEST_F(HUDTrumpCardTest, APoolChargeFindsTheTalismanAgainAfterTheQuestion)
{
    TalismanSpec spec;
    spec.level = 30;
    TrumpDetail& record = Carry(3, "tal-m", spec);
    m_Trumps.AddLevel(39, 5000);
    m_Objects.m_Player.nTalismanExpPool = 100000;
    m_Objects.m_bHasPlayer = true;
    ASSERT_EQ(m_pCard->SetTrump(&record, m_Items.GetItem(2, 3)), 1);
    ClearSent();
    AnswerBox(1, u"", [this] {
        std::vector<ITEM_INSTANCE> bag(40);
        bag[7] = m_Items.m_Containers[2][3];
        bag[7].bySlot = 7;
        m_Items.m_Containers[2].swap(bag);
    });
    m_pCard->GetBodyButton()->Click();
    ASSERT_EQ(m_Boxes.size(), 1u);
    const std::vector<worldtest::Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_TRUMP_INJECTEXP_FROMPOOL, 2, 7, 0}));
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

// A row shows its talisman through the item's talisman template: the
// item's name, the record's level, the slot object at the bag place, and
// the main and sub marks by the template's mix limit.
TEST_F(HUDTrumpCardTest, ARowShowsItsTalismanAndMarksByMixLimit)
{
    TalismanSpec spec;
    spec.level = 45;
    TrumpDetail& record = Carry(5, "tal-r", spec);
    const ITEM_INSTANCE* item = m_Items.GetItem(2, 5);
    const struct {
        int32_t mixLimit;
        bool main, sub;
    } cases[] = {{0, true, true}, {1, true, false}, {2, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mixLimit);
        m_Trumps.m_Trumps[spec.itemId].iMixLimit = c.mixLimit;
        EXPECT_EQ(m_pRow->SetTrump(&record, item), 1);
        EXPECT_EQ(m_pRow->GetMainMark()->IsVisible(), c.main);
        EXPECT_EQ(m_pRow->GetSubMark()->IsVisible(), c.sub);
        ASSERT_NE(m_pRow->GetSlot()->GetObject(), nullptr);
        EXPECT_EQ(m_pRow->GetSlot()->GetSlotIndex(), 5);
        EXPECT_EQ(Text(m_pRow->GetNameLabel()), "talisman900");
        EXPECT_EQ(Text(m_pRow->GetLevelLabel()), "Level 45");
    }
    EXPECT_EQ(m_pRow->SetTrump(nullptr, item), 0);
}

} // namespace
