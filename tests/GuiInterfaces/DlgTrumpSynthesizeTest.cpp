// The talisman synthesis window with its three tabs: the layouts' controls,
// the list of talismans with its pages, the innate prediction and price,
// the request that leaves only when the animation ends, the spell tab's
// level rule and spell prediction, and the avatar tab's grade rule, price
// and delayed request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CurrencyManageSpec.h"
#include "DlgPackage.h"
#include "TalismanTestWords.h"
#include "DlgTrumpSynthesize.h"
#include "DlgTrumpSynthesizeInnateCheck.h"
#include "DlgTrumpSynthesizeSpellCheck.h"
#include "EquipCompareTips.h"
#include "GuiServices.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "HUDTrumpCard.h"
#include "HUDTrumpItem.h"
#include "InlMsg.h"
#include "MessageCodec.h"
#include "PacketBuffer.h"
#include "PanelTrumpInnateSynthesize.h"
#include "PanelTrumpSpellSynthesize.h"
#include "PnlTrumpAvatarSynthesize.h"
#include "TKyvMessageBox.h"
#include "TalismanWindowTestSupport.h"
#include "TipHooks.h"
#include "TipLineTestSupport.h"
#include "TrumpRecord.h"
#include "SlotObject.h"
#include "TalismanLevel.h"
#include "TrumpMessages.h"
#include "TrumpSynthRows.h"

namespace {

using talismantest::TalismanSpec;
using talismantest::TalismanWindowTest;

class CSynthTestMoney final : public CCurrencyManageSpec {
public:
    CharCurrencyBlock m_Block{};
    uint8_t m_Coins[2] = {};
    const CharCurrencyBlock* GetCharCurrency() override { return &m_Block; }
    const uint8_t* GetCoinInfo() override { return m_Coins; }
};

class DlgTrumpSynthesizeTest : public TalismanWindowTest {
protected:
    void SetUp() override
    {
        TalismanWindowTest::SetUp();
        for (const char* layout : {"DlgTrumpSynthesize.xml", "DlgTrumpSynthesize_Innate.xml",
                                   "DlgTrumpSynthesize_Spell.xml", "DlgTrumpSynthesize_Avatar.xml",
                                   "DlgTrumpSynthesize_InnateCheck.xml", "DlgTrumpSynthesize_SpellCheck.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_Money.m_Block.nSilver = 100000;
        g_pCurrencyManageSpec = &m_Money;
        m_pInnateCheck = LoadWorld<DlgTrumpSynthesizeInnateCheck>("DlgTrumpSynthesize_InnateCheck.xml");
        m_pSpellCheck = LoadWorld<DlgTrumpSynthesizeSpellCheck>("DlgTrumpSynthesize_SpellCheck.xml");
        m_pDialog = LoadWorld<DlgTrumpSynthesize>("DlgTrumpSynthesize.xml");
        ASSERT_NE(m_pInnateCheck, nullptr);
        ASSERT_NE(m_pSpellCheck, nullptr);
        ASSERT_NE(m_pDialog, nullptr);
        ASSERT_EQ(g_pDlgTrumpSynthesize, m_pDialog);
    }
    void TearDown() override
    {
        g_pCurrencyManageSpec = nullptr;
        TalismanWindowTest::TearDown();
    }
    void Open()
    {
        m_pDialog->Show(true);
        ClearSent();
    }
    // Two bag talismans (main in slot 0, sub in slot 1) dropped on the tab's
    // cards.
    void DropPair(CTrumpSynthPanel* panel, const TalismanSpec& main, const TalismanSpec& sub)
    {
        Carry(0, "tal-main", main);
        Carry(1, "tal-sub", sub);
        Open();
        panel->GetMainCard()->NotifyItemDropped(2, 0);
        panel->GetSubCard()->NotifyItemDropped(2, 1);
    }
    std::vector<worldtest::Request> SynthRequests() const
    {
        std::vector<worldtest::Request> found;
        for (const worldtest::Request& r : Requests())
            if (r.words.size() >= 2 && r.words[1] == uint32_t(INLMSG_TRUMP_REQUESTSYNTHESIZE))
                found.push_back(r);
        return found;
    }
    // The game server's talisman detail for the bag slot, received by the
    // trump spec as the network hands it over, then the client told of it
    // as the engine hands the spec's notification on.
    void ServerDetail(CTrumpSpec& spec, uint32_t slot, const TrumpDetail& detail, bool added)
    {
        auto* buffer = new CPacketBuffer();
        buffer->InitForSend(PACKET_HEADER_SIZE + 256, TrumpDetailMessage::kId, 0);
        Codec::PutFields(*buffer, uint32_t(2), slot, detail);
        StoreLE16(buffer->GetData() + PACKET_HDR_SIZE, uint16_t(buffer->GetLength()));
        buffer->Rewind();
        buffer->Skip(PACKET_HEADER_SIZE);
        // The spec's message takes the buffer (kept: 1).
        EXPECT_EQ(spec.OnRawPacket(TrumpDetailMessage::kId, buffer), 1);
        Notify(INLMSG_TRUMP_INFO_UPDATE, [slot, added](IMessageWriter& w) {
            w.WriteBits(2, 32);
            w.WriteBits(slot, 32);
            w.WriteBits(added ? 1 : 0, 32);
        });
    }
    // The bag item at the slot left (the item spec's update).
    void BagItemGone(uint32_t slot)
    {
        m_Items.m_Containers[2][slot] = ITEM_INSTANCE{};
        Notify(INLMSG_ITEM_INSTANCE_UPDATE, [slot](IMessageWriter& w) {
            w.WriteBits(2, 32);
            w.WriteBits(slot, 32);
            w.WriteBits(0, 1);
        });
    }
    static TalismanSpec Talisman(uint32_t item, int32_t level, int32_t aptitude)
    {
        TalismanSpec spec;
        spec.itemId = item;
        spec.level = level;
        spec.aptitude = aptitude;
        return spec;
    }

    CSynthTestMoney m_Money;
    DlgTrumpSynthesizeInnateCheck* m_pInnateCheck = nullptr;
    DlgTrumpSynthesizeSpellCheck* m_pSpellCheck = nullptr;
    DlgTrumpSynthesize* m_pDialog = nullptr;
};

TEST_F(DlgTrumpSynthesizeTest, EveryControlOfTheWindowAndItsTabsIsBound)
{
    const struct {
        const char* layout;
        const char* control;
        const char* line;
    } cases[] = {
        {"DlgTrumpSynthesize.xml", "DlgTrumpSynthesize_BtnPageDown",
         "Load Control Failed m_ui.m_pBtnPageDown, File GuiInterfaces\\DlgTrumpSynthesize"},
        {"DlgTrumpSynthesize.xml", "DlgTrumpSynthesize_RadAvatar",
         "Load Control Failed m_ui.m_pRadAvatar, File GuiInterfaces\\DlgTrumpSynthesize"},
        {"DlgTrumpSynthesize_Innate.xml", "DlgTrumpSynthesize_Innate_LblPay",
         "Load Control Failed m_pLblPay, File GuiInterfaces\\PanelTrumpInnateSynthesize"},
        {"DlgTrumpSynthesize_Spell.xml", "DlgTrumpSynthesize_Spell_LblExp",
         "Load Control Failed m_pLabelExp, File GuiInterfaces\\PanelTrumpSpellSynthesize"},
        {"DlgTrumpSynthesize_Avatar.xml", "DlgTrumpSynthesize_Avatar_BtnMix",
         "Load Control Failed m_ui.m_pBtnMix, File GuiInterfaces\\PnlTrumpAvatarSynthesize"},
        {"DlgTrumpSynthesize_Avatar.xml", "DlgTrumpSynthesize_Avatar_MpicView",
         "Load Control Failed m_ui.m_pMpicView, File GuiInterfaces\\PnlTrumpAvatarSynthesize"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgTrumpSynthesize>("DlgTrumpSynthesize.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(c.line));
        m_pBed->WriteFile(std::string("HUD/") + c.layout, logintest::ReadSourceFile(c.layout));
    }
    for (const char* control : {"DlgTrumpSynthesize_InnateCheck_BtnOK", "DlgTrumpSynthesize_InnateCheck_PicType4"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgTrumpSynthesize_InnateCheck.xml", control));
        EXPECT_EQ(LoadWorld<DlgTrumpSynthesizeInnateCheck>("Broken.xml"), nullptr);
    }
    m_pBed->WriteFile("HUD/Broken.xml",
                      LayoutWithout("DlgTrumpSynthesize_SpellCheck.xml", "DlgTrumpSynthesize_SpellCheck_Slot8"));
    EXPECT_EQ(LoadWorld<DlgTrumpSynthesizeSpellCheck>("Broken.xml"), nullptr);
}

// Nine listed talismans make three pages; a timed talisman and an entry
// with flag 0x8 are never listed; level, then attack, sort the list. The
// record holds no attack (the word the list once read it from does not
// count), so talismans of one level keep the bag's order.
TEST_F(DlgTrumpSynthesizeTest, TheListSortsSkipsAndPages)
{
    for (uint32_t slot = 0; slot < 9; ++slot) {
        TalismanSpec spec = Talisman(900 + slot, 41 + int32_t(slot % 3), 1000);
        spec.attack = int32_t(100 + slot);
        Carry(slot, ("tal-" + std::to_string(slot)).c_str(), spec);
    }
    Carry(20, "tal-timed", Talisman(950, 60, 1000));
    m_Trumps.m_Items[950].iLifeTime = 3600;
    Carry(21, "tal-flag", Talisman(951, 60, 1000));
    m_Items.m_Containers[2][21].dwFlags = 0x8;
    Open();
    const std::vector<DlgTrumpSynthesize::Entry>& list = m_pDialog->GetList();
    ASSERT_EQ(list.size(), 9u);
    // Levels 43 (slots 2, 5, 8 in bag order), then 42, then 41.
    EXPECT_EQ(list[0].nSlot, 2);
    EXPECT_EQ(list[1].nSlot, 5);
    EXPECT_EQ(list[2].nSlot, 8);
    EXPECT_EQ(list[3].nLevel, 42);
    EXPECT_FALSE(m_pDialog->GetPageUp()->IsEnable());
    EXPECT_TRUE(m_pDialog->GetPageDown()->IsEnable());
    m_pDialog->PageDown();
    m_pDialog->PageDown();
    EXPECT_EQ(m_pDialog->GetPage(), 2);
    // Page 2 holds the ninth talisman and three empty rows.
    EXPECT_NE(m_pDialog->GetRow(0)->GetSlot()->GetObject(), nullptr);
    for (int32_t i = 1; i < 4; ++i)
        EXPECT_EQ(m_pDialog->GetRow(i)->GetSlot()->GetObject(), nullptr) << i;
    EXPECT_FALSE(m_pDialog->GetPageDown()->IsEnable());
    EXPECT_TRUE(m_pDialog->GetPageUp()->IsEnable());
    m_pDialog->PageDown();
    EXPECT_EQ(m_pDialog->GetPage(), 2);
}

// The settled reading: the exponent binds to the sub's factor.
TEST_F(DlgTrumpSynthesizeTest, TheInnatePredictionFollowsTheFormula)
{
    const struct {
        int32_t main, sub;
        int32_t expected;
    } cases[] = {{1000, 1000, 1000}, {2000, 1000, 2000}, {1000, 2000, 1000}, {1500, 1500, 1552}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.main << " " << c.sub);
        const int32_t mains[5] = {c.main, c.main, c.main, c.main, c.main};
        const int32_t subs[5] = {c.sub, c.sub, c.sub, c.sub, c.sub};
        const int32_t mainScore = TrumpInnateScore(mains);
        const int32_t subScore = TrumpInnateScore(subs);
        const int32_t distance = mainScore > subScore ? mainScore - subScore : subScore - mainScore;
        EXPECT_EQ(PredictTrumpAptitude(c.main, c.sub, distance, subScore), c.expected);
    }
    // A factor of 0 or below from the server: the score and the prediction
    // count as 0.
    const int32_t hostile[5] = {-5000, 1000, 1000, 1000, 1000};
    EXPECT_EQ(TrumpInnateScore(hostile), 0);
    EXPECT_EQ(PredictTrumpAptitude(1000, -5000, 0, 0), 1000);
}

// Both cards take their talismans (found through their items' talisman
// templates); the record holds no remaining synthesis count, so nothing
// refuses them: the mix button is on. The records hold no aptitudes, so no
// prediction or price shows. Yes starts the animation, and the request
// leaves when it has run.
TEST_F(DlgTrumpSynthesizeTest, TheInnateTabTakesTwoTalismansAndSendsAfterTheAnimation)
{
    PanelTrumpInnateSynthesize* panel = m_pDialog->GetInnatePanel();
    DropPair(panel, Talisman(900, 40, 1000), Talisman(901, 40, 1350));
    EXPECT_EQ(panel->GetMainCard()->GetBagSlot(), 0);
    EXPECT_EQ(panel->GetSubCard()->GetBagSlot(), 1);
    ASSERT_TRUE(panel->GetMixButton()->IsEnable());
    EXPECT_FALSE(panel->GetPayLabel()->IsVisible());
    for (const DlgTrumpSynthesize::Entry& entry : m_pDialog->GetList())
        EXPECT_EQ(entry.nInUse, 1);
    AnswerBox(kHUDMessageBoxYes);
    panel->GetMixButton()->Click();
    EXPECT_EQ(panel->GetAnimationState(), 1);
    EXPECT_TRUE(SynthRequests().empty());
    m_pBed->Frame(3000);
    m_pBed->Frame(16);
    ASSERT_EQ(SynthRequests().size(), 1u);
    EXPECT_EQ(SynthRequests()[0].words,
              (std::vector<uint32_t>{6, uint32_t(INLMSG_TRUMP_REQUESTSYNTHESIZE), 0, 1, 0}));
}

// A tab switch or closing during the animation resets the tab: nothing is
// sent afterwards.
TEST_F(DlgTrumpSynthesizeTest, SwitchingTabsOrClosingCancelsTheRequest)
{
    PanelTrumpInnateSynthesize* panel = m_pDialog->GetInnatePanel();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // The innate tab shown, as the player sees it when mixing.
        Open();
        m_pDialog->GetRadio(0)->SetCheck(1);
        m_pDialog->GetRadio(1)->SetCheck(0);
        m_pDialog->GetRadio(0)->RaiseEvent(109, [&] { return CHUDMessage(109, m_pDialog->GetRadio(0), 0); });
        DropPair(panel, Talisman(900, 40, 1000), Talisman(901, 40, 1000));
        AnswerBox(kHUDMessageBoxYes);
        panel->Mix();
        ASSERT_EQ(panel->GetAnimationState(), 1);
        if (pass == 0) {
            m_pDialog->GetRadio(1)->SetCheck(1);
            m_pDialog->GetRadio(0)->SetCheck(0);
            m_pDialog->GetRadio(1)->RaiseEvent(109, [&] { return CHUDMessage(109, m_pDialog->GetRadio(1), 0); });
            EXPECT_EQ(m_pDialog->GetTab(), 1);
        } else {
            m_pDialog->Show(false);
        }
        EXPECT_EQ(panel->GetAnimationState(), 0);
        EXPECT_EQ(panel->GetMainCard()->GetBagSlot(), -1);
        m_pBed->Frame(3000);
        EXPECT_TRUE(SynthRequests().empty());
    }
}

TEST_F(DlgTrumpSynthesizeTest, TheInnateTabRefusesALevelBelowForty)
{
    PanelTrumpInnateSynthesize* panel = m_pDialog->GetInnatePanel();
    DropPair(panel, Talisman(900, 39, 1000), Talisman(901, 40, 1000));
    ClearPrompt();
    panel->Mix();
    ASSERT_EQ(PromptLines().size(), 1u);
    EXPECT_EQ(PromptLines()[0], GetHUDString("IDS_TRUMPSYNTHESIZE_LEVELINSUFFICIENT_INNATE"));
    EXPECT_EQ(panel->GetAnimationState(), 0);
}

TEST_F(DlgTrumpSynthesizeTest, TheSpellTabNeedsLevelFiftyAndKeepsSpellsWithoutMixBits)
{
    PanelTrumpSpellSynthesize* spell = m_pDialog->GetSpellPanel();
    TalismanSpec main = Talisman(900, 49, 1000);
    main.spells[0] = 7001;
    main.spells[2] = 7003;
    TalismanSpec sub = Talisman(901, 49, 1000);
    sub.spells[0] = 7101;
    m_Trumps.AddSpell(7001, 7001).nNextSpellId = 7002;
    m_Trumps.AddSpell(7003, 7003);
    m_Trumps.AddSpell(7101, 7101);
    DropPair(spell, main, sub);
    ClearPrompt();
    spell->Mix();
    ASSERT_EQ(PromptLines().size(), 1u);
    EXPECT_EQ(PromptLines()[0], GetHUDString("IDS_TRUMPSYNTHESIZE_LEVELINSUFFICIENT_SPELL"));
    // The same pair is fine for the innate tab's level rule.
    EXPECT_GE(TrumpRecord{m_Talismans.GetTrumpInfo("tal-main")}.Level(), PanelTrumpInnateSynthesize::kMinLevel);

    // The record's spell id is the active spell, shown first for each
    // talisman; the passive and XP spells are not in the records (the words
    // the tab once read them from do not count). Without mix bits the main
    // keeps its own. The prediction starts from the main talisman's template
    // (its item's): a kind whose mix bit the sub's template sets takes the
    // template's first spell of that kind, the active one the next of the
    // main's active spell.
    const uint32_t shown[9] = {7001, 0, 0, 7101, 0, 0, 7001, 0, 0};
    for (int32_t slot = 0; slot < 9; ++slot)
        EXPECT_EQ(spell->GetShownSpell(slot), shown[slot]) << slot;
    m_Trumps.m_Trumps[901].iSpellMixLimitValue = 0x4 | 0x2;
    m_Trumps.m_Trumps[900].nPasSpellId1 = 7200;
    m_Trumps.m_Trumps[900].nXpSpellId1 = 7300;
    uint32_t next[3] = {1, 1, 1};
    PanelTrumpSpellSynthesize::PredictSpells(m_Items.GetItem(2, 0), m_Talismans.GetTrumpInfo("tal-main"),
                                             m_Items.GetItem(2, 1), m_Talismans.GetTrumpInfo("tal-sub"), next);
    EXPECT_EQ(next[0], 7002u);
    EXPECT_EQ(next[1], 7200u);
    EXPECT_EQ(next[2], 0u) << "no XP bit: the main's own (none)";
}

// The avatar tab takes an ordinary main and an avatar sub. Their grades
// come from aptitudes the records do not hold: the grade rule does not
// refuse and no price is shown, even with no silver. OK sends the request a
// second later.
TEST_F(DlgTrumpSynthesizeTest, TheAvatarTabDelaysItsRequest)
{
    PnlTrumpAvatarSynthesize* avatar = m_pDialog->GetAvatarPanel();
    m_pDialog->GetRadio(0)->SetCheck(0);
    m_pDialog->GetRadio(2)->SetCheck(1);
    m_Money.m_Block.nSilver = 0;
    DropPair(avatar, Talisman(900, 40, 1450), Talisman(901, 40, 1600));
    m_Trumps.m_Items[901].iReuseA = 3;
    avatar->GetSubCard()->NotifyItemDropped(2, 1);
    EXPECT_EQ(avatar->GetMainCard()->GetBagSlot(), 0);
    EXPECT_EQ(avatar->GetSubCard()->GetBagSlot(), 1);
    EXPECT_FALSE(avatar->GetPayLabel()->IsVisible());
    ASSERT_TRUE(avatar->GetMixButton()->IsEnable());
    avatar->GetMixButton()->Click();
    std::vector<TKyvMessageBox*> boxes = OpenKyvBoxes(kScreenWorld);
    ASSERT_EQ(boxes.size(), 1u);
    boxes[0]->PressButton(kKyvBoxOK);
    ASSERT_TRUE(avatar->IsRequestPending());
    EXPECT_TRUE(SynthRequests().empty());
    m_pBed->AdvanceClock(1001);
    CTimerList::GetInstance()->Update();
    ASSERT_EQ(SynthRequests().size(), 1u);
    EXPECT_EQ(SynthRequests()[0].words,
              (std::vector<uint32_t>{6, uint32_t(INLMSG_TRUMP_REQUESTSYNTHESIZE), 0, 1, 2}));
}

// A successful avatar mix: the sub talisman has left the bag, the main one
// stays on its card with its new avatar, and only the result area is
// cleared (no price, no preview, the mix button off) under the success box.
TEST_F(DlgTrumpSynthesizeTest, AnAvatarMixReloadsTheCardsAndClearsOnlyTheResult)
{
    PnlTrumpAvatarSynthesize* avatar = m_pDialog->GetAvatarPanel();
    m_pDialog->GetRadio(0)->SetCheck(0);
    m_pDialog->GetRadio(2)->SetCheck(1);
    m_Money.m_Block.nSilver = 0;
    DropPair(avatar, Talisman(900, 40, 1450), Talisman(901, 40, 1600));
    m_Trumps.m_Items[901].iReuseA = 3;
    avatar->GetSubCard()->NotifyItemDropped(2, 1);
    ASSERT_TRUE(avatar->GetMixButton()->IsEnable());
    avatar->GetMixButton()->Click();
    std::vector<TKyvMessageBox*> boxes = OpenKyvBoxes(kScreenWorld);
    ASSERT_EQ(boxes.size(), 1u);
    boxes[0]->PressButton(kKyvBoxOK);
    m_pBed->AdvanceClock(1001);
    CTimerList::GetInstance()->Update();
    ASSERT_EQ(SynthRequests().size(), 1u);
    m_pBed->Frame();

    BagItemGone(1);
    Notify(INLMSG_TRUMP_SYNTH_RESULT, [](IMessageWriter& w) {
        w.WriteBits(2, 32);
        w.WriteBits(1, 1);
    });
    EXPECT_EQ(avatar->GetMainCard()->GetBagSlot(), 0);
    EXPECT_EQ(avatar->GetSubCard()->GetBagSlot(), -1);
    EXPECT_FALSE(avatar->GetMixButton()->IsEnable());
    EXPECT_FALSE(avatar->GetPayLabel()->IsVisible());
    boxes = OpenKyvBoxes(kScreenWorld);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->GetLabel()->GetCaption(), GetHUDString("IDS_AVATAR_SYNTH_SUCC"));
}

// A talisman dragged from the inventory reaches the card, which takes it or
// says why it refuses it; an item without a talisman record is no talisman.
TEST_F(DlgTrumpSynthesizeTest, TalismansAreDraggedFromTheInventoryOntoTheCards)
{
    for (const char* layout : {"DlgPackage.xml", "DlgPackage_PanelBottom.xml", "DlgPackage_PanelSlot1.xml",
                               "DlgPackage_PanelSlot2.xml", "DlgPackage_PanelSlot3.xml", "DlgPackage_PanelSlot4.xml"})
        m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    DlgPackage* package = LoadWorld<DlgPackage>("DlgPackage.xml");
    ASSERT_NE(package, nullptr);
    PanelTrumpInnateSynthesize* panel = m_pDialog->GetInnatePanel();
    Carry(0, "tal-main", Talisman(900, 40, 1000));
    TalismanSpec sub = Talisman(901, 40, 1000);
    Carry(1, "tal-sub", sub);
    m_Trumps.m_Trumps[901].iMixLimit = 1; // a main card's talisman only
    m_Items.Put(2, 2, 900, 1, "no-record");
    Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(2, 32);
        w.WriteBits(0, 32);
    });
    Open();
    auto drag = [package](int32_t bagIndex, CHUDWindow* target) {
        CSlotDragData payload;
        CHUDDragMessage message(package->FindSlot(bagIndex), &payload);
        EXPECT_EQ(message.CanDrop(target), 1);
        message.Drop(target);
    };
    drag(0, panel->GetMainCard());
    EXPECT_EQ(panel->GetMainCard()->GetBagSlot(), 0);
    ClearPrompt();
    drag(1, panel->GetSubCard());
    EXPECT_EQ(panel->GetSubCard()->GetBagSlot(), -1);
    ASSERT_FALSE(PromptLines().empty());
    EXPECT_EQ(PromptLines().back(), GetHUDString("IDS_TRUMPSYNTHESIZE_DENY_VICE"));
    drag(2, panel->GetSubCard());
    ASSERT_FALSE(PromptLines().empty());
    EXPECT_EQ(PromptLines().back(), GetHUDString("IDS_TRUMPSYNTHESIZE_INVALID_TRUMP"));
    EXPECT_EQ(panel->GetSubCard()->GetBagSlot(), -1);
}

// A worn talisman dropped on a card is taken off first; with a full bag
// the player hears so and nothing moves.
TEST_F(DlgTrumpSynthesizeTest, AWornTalismanNeedsARoomInTheBag)
{
    PanelTrumpInnateSynthesize* panel = m_pDialog->GetInnatePanel();
    Wear(0, "tal-worn", Talisman(900, 40, 1000));
    Open();
    panel->GetMainCard()->NotifyItemDropped(1, 11);
    std::vector<TKyvMessageBox*> boxes = OpenKyvBoxes(kScreenWorld);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->GetLabel()->GetCaption(), GetHUDString("IDS_UNEQUIP_TRUMP_PROMPT"));
    boxes[0]->PressButton(kKyvBoxOK);
    // The bag has no room: the player is told (a bottom prompt, as the test
    // table has no record of message 18819), nothing is asked of the server
    // and no talisman is awaited.
    EXPECT_EQ(Prompts(), 1u);
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(panel->GetPendingUnequipKey().empty());
    EXPECT_EQ(panel->GetMainCard()->GetBagSlot(), -1);
}

// One talisman record as the server sends it, byte for byte, with every word
// that no field places filled: the readers that once took its aptitudes,
// spells and counts from different words now agree. The synthesis list, the
// card and the level helpers take the level from its name; the grade of the
// tooltip, the slot objects and the synthesis tabs is none alike; the card
// shows its level too.
TEST_F(DlgTrumpSynthesizeTest, EveryReaderTakesTheSameValuesFromOneRecord)
{
    TalismanSpec spec = Talisman(900, 1, 1000);
    TrumpDetail& record = Carry(0, "tal-one", spec);
    uint8_t image[132] = {};
    const auto word = [&image](size_t at, uint32_t value) {
        for (size_t i = 0; i < 4; ++i)
            image[at + i] = uint8_t(value >> (8 * i));
    };
    for (size_t at = 4; at < 88; at += 4)
        word(at, 1500 + uint32_t(at)); // what no field places
    word(0, 7);      // owner
    word(8, 37);     // level
    word(12, 4321);  // experience
    word(16, 55);    // mutation experience
    word(76, 7001);  // spell
    word(80, 1);     // mutation count
    std::memcpy(image + 88, "tal-one", 7);
    static_assert(sizeof(image) == sizeof(TrumpDetail));
    std::memcpy(static_cast<void*>(&record), image, sizeof(image));

    Open();
    ASSERT_EQ(m_pDialog->GetList().size(), 1u);
    EXPECT_EQ(m_pDialog->GetList()[0].nLevel, 37);
    EXPECT_EQ(TalismanView{&record}.RequiredLevel(), 37);
    // Level 37 is below the charge target 40: the level helpers read the
    // same level (a missing level row gives -1, a reached level 0).
    EXPECT_EQ(GetTalismanExpToLevel(&record, 37), 0);
    EXPECT_EQ(GetTalismanExpToLevel(&record, 38), -1);

    EXPECT_EQ(GetTalismanGrade(&record), -1);
    EXPECT_EQ(ComputeTrumpGrade(&record), -1);
    EXPECT_EQ(TrumpRecordGrade(&record), -1);

    PanelTrumpInnateSynthesize* panel = m_pDialog->GetInnatePanel();
    panel->GetMainCard()->NotifyItemDropped(2, 0);
    EXPECT_EQ(panel->GetMainCard()->GetBagSlot(), 0);
    EXPECT_EQ(panel->GetMainCard()->GetLevelLabel()->GetCaption(), u"Level 37");
    EXPECT_EQ(m_pDialog->GetRow(0)->GetLevelLabel()->GetCaption(), u"Level 37");
}

// A talisman the player gets: the item spec reports the bag item and the
// game server its talisman detail. The bag's slot gets the talisman's
// object and tooltip, and the synthesis window's row and card show it; all
// of them show the one record's level and the name of the item its talisman
// template names.
TEST_F(DlgTrumpSynthesizeTest, OneTalismanShowsAlikeInTheBagTipTheRowAndTheCard)
{
    for (const char* layout : {"DlgPackage.xml", "DlgPackage_PanelBottom.xml", "DlgPackage_PanelSlot1.xml",
                               "DlgPackage_PanelSlot2.xml", "DlgPackage_PanelSlot3.xml", "DlgPackage_PanelSlot4.xml"})
        m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    BindTipHooks(); // as the module's load step does
    DlgPackage* package = LoadWorld<DlgPackage>("DlgPackage.xml");
    ASSERT_NE(package, nullptr);
    CTrumpSpec spec;
    g_pTrumpSpec = &spec;
    TalismanSpec bell = Talisman(900, 37, 1000);
    m_Trumps.AddItem(900, 11).iReqMinLevel = 1;
    std::strncpy(m_Trumps.m_Items[900].szName, "Jade Bell", sizeof(m_Trumps.m_Items[900].szName) - 1);
    TrumpDetail record = TrumpDetail{};
    std::strncpy(record.szKey, "tal-bell", talisman::kKeySize);
    record.nLevel = 37;
    m_Items.Put(2, 0, bell.itemId, 1, "tal-bell");
    m_Trumps.AddTrump(bell.itemId, bell.itemId).iMainCapacity = 0x2;
    ServerDetail(spec, 0, record, true);
    Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) { w.WriteBits(2, 32); });

    // The bag: the talisman's object, and its tooltip under the pointer.
    package->Show(true);
    CHUDSlot* slot = package->FindSlot(0);
    ASSERT_NE(slot->GetObject(), nullptr);
    EXPECT_EQ(slot->GetObject()->GetID(), 900);
    const HUD_RECT rect = slot->GetScreenRect();
    m_pBed->MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    ASSERT_TRUE(slot->IsMouseOver());
    // A talisman's tip under the pointer is the comparison group; its own
    // tip comes first (no talisman is worn to compare with).
    auto* group = dynamic_cast<CEquipCompareTips*>(slot->GetTips());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetTipCount(), 1);
    const std::vector<std::string> tip = tiplines::TipTexts(dynamic_cast<CHUDRichTips*>(group->GetTip(0)));
    ASSERT_FALSE(tip.empty());
    EXPECT_EQ(tip[0], "Jade Bell");
    EXPECT_NE(std::find(tip.begin(), tip.end(), "Level: 37"), tip.end());
    EXPECT_NE(std::find(tip.begin(), tip.end(), "Type: Magic attack"), tip.end());

    // The synthesis window's row and card.
    Open();
    ASSERT_EQ(m_pDialog->GetList().size(), 1u);
    CHUDTrumpItem* row = m_pDialog->GetRow(0);
    ASSERT_NE(row->GetSlot()->GetObject(), nullptr);
    EXPECT_EQ(row->GetSlot()->GetObject()->GetID(), 900);
    EXPECT_EQ(row->GetNameLabel()->GetCaption(), u"Jade Bell");
    EXPECT_EQ(row->GetLevelLabel()->GetCaption(), u"Level 37");
    PanelTrumpInnateSynthesize* panel = m_pDialog->GetInnatePanel();
    panel->GetMainCard()->NotifyItemDropped(2, 0);
    EXPECT_EQ(panel->GetMainCard()->GetBagSlot(), 0);
    EXPECT_EQ(panel->GetMainCard()->GetNameLabel()->GetCaption(), u"Jade Bell");
    EXPECT_EQ(panel->GetMainCard()->GetLevelLabel()->GetCaption(), u"Level 37");
    ASSERT_NE(panel->GetMainCard()->GetItemSlot()->GetObject(), nullptr);
    EXPECT_EQ(panel->GetMainCard()->GetItemSlot()->GetObject()->GetID(), 900);
    g_pTrumpSpec = &m_Talismans;
    UnbindTipHooks();
}

// The Yes/No question runs frames and server messages. Here the game
// server's details arrive meanwhile: a new talisman's, which grows the trump
// spec's list (its records move), and the main talisman's own, which gives
// it a mutation. Only the keys cross the box: the copy kept for the result
// window is the main talisman's new record, so the return level shows no
// change.
TEST_F(DlgTrumpSynthesizeTest, ATalismanDetailDuringTheQuestionIsFoundAgain)
{
    for (int32_t level = 38; level <= 43; ++level)
        m_Trumps.AddLevel(level, (level - 37) * 1000);
    CTrumpSpec spec;
    g_pTrumpSpec = &spec;
    PanelTrumpInnateSynthesize* panel = m_pDialog->GetInnatePanel();
    const TrumpDetail main = Carry(0, "tal-main", Talisman(900, 40, 1000));
    const TrumpDetail sub = Carry(1, "tal-sub", Talisman(901, 40, 1000));
    ServerDetail(spec, 0, main, true);
    ServerDetail(spec, 1, sub, true);
    Open();
    panel->GetMainCard()->NotifyItemDropped(2, 0);
    panel->GetSubCard()->NotifyItemDropped(2, 1);
    ASSERT_TRUE(panel->GetMixButton()->IsEnable());

    TrumpDetail mutated = main;
    mutated.nMutationCount = 1;
    mutated.nMutationExperience = 1500; // past level 40 (3000): 4500 reaches level 41
    AnswerBox(kHUDMessageBoxYes, u"", [&] {
        TrumpDetail other = sub;
        std::strncpy(other.szKey, "tal-other", talisman::kKeySize);
        m_Items.Put(2, 2, 902, 1, "tal-other");
        m_Trumps.AddItem(902, 11);
        ServerDetail(spec, 2, other, true);
        ServerDetail(spec, 0, mutated, false);
    });
    panel->GetMixButton()->Click();
    ASSERT_EQ(panel->GetAnimationState(), 1);
    m_pBed->Frame(3000);
    m_pBed->Frame(16);
    ASSERT_EQ(SynthRequests().size(), 1u);
    Notify(INLMSG_TRUMP_SYNTH_RESULT, [](IMessageWriter& w) {
        w.WriteBits(0, 32);
        w.WriteBits(1, 1);
    });
    ASSERT_TRUE(m_pInnateCheck->IsVisible());
    const TrumpSynthRow& row = m_pInnateCheck->GetRow(5);
    EXPECT_EQ(row.pLeft->GetCaption(), u"Return level: 41");
    EXPECT_FALSE(row.pRight->IsVisible());
    g_pTrumpSpec = &m_Talismans;
}

// The cards reload while the question is up: the sub leaves the bag (its
// card empties, slot -1), or another talisman takes its bag slot. Yes then
// starts nothing and nothing is sent; the answer was about talismans the
// cards no longer show.
TEST_F(DlgTrumpSynthesizeTest, CardsReloadedDuringTheQuestionStartNothing)
{
    PanelTrumpInnateSynthesize* panel = m_pDialog->GetInnatePanel();
    const TalismanSpec main = Talisman(900, 40, 1000);
    const TalismanSpec sub = Talisman(901, 40, 1000);
    for (const char* what : {"gone", "replaced"}) {
        SCOPED_TRACE(what);
        DropPair(panel, main, sub);
        ASSERT_TRUE(panel->GetMixButton()->IsEnable());
        const bool gone = std::string(what) == "gone";
        AnswerBox(kHUDMessageBoxYes, u"", [&] {
            if (gone) {
                BagItemGone(1);
                return;
            }
            Carry(1, "tal-other", sub);
            Notify(INLMSG_ITEM_INSTANCE_UPDATE, [](IMessageWriter& w) {
                w.WriteBits(2, 32);
                w.WriteBits(1, 32);
                w.WriteBits(0, 1);
            });
        });
        panel->GetMixButton()->Click();
        EXPECT_EQ(panel->GetAnimationState(), 0);
        if (gone) {
            EXPECT_EQ(panel->GetSubCard()->GetBagSlot(), -1);
        }
        m_pBed->Frame(3000);
        m_pBed->Frame(16);
        EXPECT_TRUE(SynthRequests().empty());
        panel->Reset();
    }
}

} // namespace
