// The talisman synthesis window with its three tabs: the layouts' controls,
// the list of talismans with its pages, the innate prediction and price,
// the request that leaves only when the animation ends, the spell tab's
// level rule and spell prediction, and the avatar tab's grade rule, price
// and delayed request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CurrencyManageSpec.h"
#include "DlgPackage.h"
#include "DlgTrumpSynthesize.h"
#include "DlgTrumpSynthesizeInnateCheck.h"
#include "DlgTrumpSynthesizeSpellCheck.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "HUDTrumpCard.h"
#include "HUDTrumpItem.h"
#include "InlMsg.h"
#include "PanelTrumpInnateSynthesize.h"
#include "PanelTrumpSpellSynthesize.h"
#include "PnlTrumpAvatarSynthesize.h"
#include "TKyvMessageBox.h"
#include "TalismanWindowTestSupport.h"
#include "TrumpRecord.h"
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
    static TalismanSpec Talisman(uint32_t item, uint32_t trump, int32_t level, int32_t aptitude)
    {
        TalismanSpec spec;
        spec.itemId = item;
        spec.trumpId = trump;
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
// with flag 0x8 are never listed; level, then attack, sort the list.
TEST_F(DlgTrumpSynthesizeTest, TheListSortsSkipsAndPages)
{
    for (uint32_t slot = 0; slot < 9; ++slot) {
        TalismanSpec spec = Talisman(900 + slot, 90 + slot, 41 + int32_t(slot % 3), 1000);
        spec.attack = int32_t(100 + slot);
        Carry(slot, ("tal-" + std::to_string(slot)).c_str(), spec);
    }
    Carry(20, "tal-timed", Talisman(950, 95, 60, 1000));
    m_Trumps.m_Items[950].iLifeTime = 3600;
    Carry(21, "tal-flag", Talisman(951, 96, 60, 1000));
    m_Items.m_Containers[2][21].dwFlags = 0x8;
    Open();
    const std::vector<DlgTrumpSynthesize::Entry>& list = m_pDialog->GetList();
    ASSERT_EQ(list.size(), 9u);
    // Levels 43 (slots 8, 5, 2 by attack), then 42, then 41.
    EXPECT_EQ(list[0].nSlot, 8);
    EXPECT_EQ(list[1].nSlot, 5);
    EXPECT_EQ(list[2].nSlot, 2);
    EXPECT_EQ(list[3].nLevel, 42);
    EXPECT_FALSE(m_pDialog->GetPageUp()->IsEnable());
    EXPECT_TRUE(m_pDialog->GetPageDown()->IsEnable());
    m_pDialog->PageDown();
    m_pDialog->PageDown();
    EXPECT_EQ(m_pDialog->GetPage(), 2);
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

TEST_F(DlgTrumpSynthesizeTest, TheInnateRequestLeavesWhenTheAnimationEnds)
{
    PanelTrumpInnateSynthesize* panel = m_pDialog->GetInnatePanel();
    // A grade-3 sub talisman (aptitudes 1350) costs 3 x 3 x 1400 + 1600.
    DropPair(panel, Talisman(900, 90, 40, 1000), Talisman(901, 91, 40, 1350));
    EXPECT_EQ(panel->GetMainCard()->GetBagSlot(), 0);
    EXPECT_EQ(panel->GetSubCard()->GetBagSlot(), 1);
    EXPECT_TRUE(panel->GetMixButton()->IsEnable());
    std::u16string price;
    FormatW(price, GetHUDString("IDS_TRUMPSYNTHESIZE_SPELL_LBLPAY_SILVER").c_str(),
            FormatMoney(14200, false, 0).c_str());
    EXPECT_EQ(panel->GetPayLabel()->GetCaption(), price);
    // Both cards' talismans are in use in the list.
    for (const DlgTrumpSynthesize::Entry& entry : m_pDialog->GetList())
        EXPECT_EQ(entry.nInUse, 1);

    AnswerBox(kHUDMessageBoxYes);
    panel->Mix();
    EXPECT_EQ(panel->GetAnimationState(), 1);
    EXPECT_FALSE(m_pDialog->GetRadio(1)->IsEnable());
    EXPECT_TRUE(SynthRequests().empty());
    m_pBed->Frame(100);
    EXPECT_TRUE(SynthRequests().empty());
    m_pBed->Frame(2000);
    m_pBed->Frame(16);
    ASSERT_EQ(SynthRequests().size(), 1u);
    EXPECT_EQ(SynthRequests()[0].words,
              (std::vector<uint32_t>{6, uint32_t(INLMSG_TRUMP_REQUESTSYNTHESIZE), 0, 1, 0}));
    EXPECT_EQ(panel->GetAnimationState(), 2);

    // A result of another kind does not end the wait; its own does.
    Notify(INLMSG_TRUMP_SYNTH_RESULT, [](IMessageWriter& w) {
        w.WriteBits(1, 32);
        w.WriteBits(1, 1);
    });
    EXPECT_EQ(panel->GetAnimationState(), 2);
    Notify(INLMSG_TRUMP_SYNTH_RESULT, [](IMessageWriter& w) {
        w.WriteBits(0, 32);
        w.WriteBits(1, 1);
    });
    EXPECT_EQ(panel->GetAnimationState(), 0);
    EXPECT_TRUE(m_pDialog->GetRadio(1)->IsEnable());
    EXPECT_TRUE(m_pInnateCheck->IsVisible());
}

// A tab switch or closing during the animation resets the tab: nothing is
// sent afterwards.
TEST_F(DlgTrumpSynthesizeTest, SwitchingTabsOrClosingCancelsTheRequest)
{
    PanelTrumpInnateSynthesize* panel = m_pDialog->GetInnatePanel();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        DropPair(panel, Talisman(900, 90, 40, 1000), Talisman(901, 91, 40, 1000));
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
    DropPair(panel, Talisman(900, 90, 39, 1000), Talisman(901, 91, 40, 1000));
    ClearPrompt();
    panel->Mix();
    ASSERT_EQ(PromptLines().size(), 1u);
    EXPECT_EQ(PromptLines()[0], GetHUDString("IDS_TRUMPSYNTHESIZE_LEVELINSUFFICIENT_INNATE"));
    EXPECT_EQ(panel->GetAnimationState(), 0);
}

TEST_F(DlgTrumpSynthesizeTest, TheSpellTabNeedsLevelFiftyAndKeepsSpellsWithoutMixBits)
{
    PanelTrumpSpellSynthesize* spell = m_pDialog->GetSpellPanel();
    TalismanSpec main = Talisman(900, 90, 49, 1000);
    main.spells[0] = 7001;
    main.spells[2] = 7003;
    TalismanSpec sub = Talisman(901, 91, 49, 1000);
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

    // No mix bits on the sub's template: all three spells stay.
    EXPECT_EQ(spell->GetShownSpell(6), 7001u);
    EXPECT_EQ(spell->GetShownSpell(7), 0u);
    EXPECT_EQ(spell->GetShownSpell(8), 7003u);
    // The active bit: the next spell of the main's active spell; the XP
    // bit with no spell on either side: the main template's first.
    m_Trumps.m_Trumps[91].iSpellMixLimitValue = 0x4 | 0x2;
    m_Trumps.m_Trumps[90].nPasSpellId1 = 7200;
    uint32_t next[3];
    PanelTrumpSpellSynthesize::PredictSpells(m_Talismans.GetTrumpInfo("tal-main"),
                                             m_Talismans.GetTrumpInfo("tal-sub"), next);
    EXPECT_EQ(next[0], 7002u);
    EXPECT_EQ(next[1], 7200u);
    EXPECT_EQ(next[2], 7003u);
}

TEST_F(DlgTrumpSynthesizeTest, TheAvatarTabChecksGradesAndDelaysItsRequest)
{
    PnlTrumpAvatarSynthesize* avatar = m_pDialog->GetAvatarPanel();
    m_pDialog->GetRadio(0)->SetCheck(0);
    m_pDialog->GetRadio(2)->SetCheck(1);
    // A grade-4 main (1450) and a grade-5 avatar (1600): refused.
    TalismanSpec main = Talisman(900, 90, 40, 1450);
    TalismanSpec sub = Talisman(901, 91, 40, 1600);
    DropPair(avatar, main, sub);
    m_Trumps.m_Items[901].iReuseA = 3;
    avatar->GetSubCard()->NotifyItemDropped(2, 1);
    avatar->Mix();
    std::vector<std::u16string> texts = OpenKyvTexts(kScreenWorld);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], GetHUDString("IDS_SYNTH_AVATAR_INVALID_QA"));
    CloseKyvBoxes(kScreenWorld);

    // A grade-1 avatar costs nothing; its request leaves a second after OK.
    m_Talismans.m_ByKey["tal-sub"].dwValues[11] = 1000;
    for (int i = 0; i < 5; ++i)
        m_Talismans.m_ByKey["tal-sub"].dwValues[11 + i] = 1000;
    m_Money.m_Block.nSilver = 0;
    avatar->GetSubCard()->NotifyItemDropped(2, 1);
    std::u16string price;
    FormatW(price, GetHUDString("IDS_TRUMPSYNTHESIZE_SPELL_LBLPAY_SILVER").c_str(), FormatMoney(0, false, 0).c_str());
    EXPECT_EQ(avatar->GetPayLabel()->GetCaption(), price);
    EXPECT_TRUE(avatar->GetMixButton()->IsEnable());
    avatar->Mix();
    std::vector<TKyvMessageBox*> boxes = OpenKyvBoxes(kScreenWorld);
    ASSERT_EQ(boxes.size(), 1u);
    boxes[0]->PressButton(kKyvBoxOK);
    EXPECT_TRUE(avatar->IsRequestPending());
    m_pBed->AdvanceClock(999);
    CTimerList::GetInstance()->Update();
    EXPECT_TRUE(SynthRequests().empty());
    m_pBed->AdvanceClock(2);
    CTimerList::GetInstance()->Update();
    ASSERT_EQ(SynthRequests().size(), 1u);
    EXPECT_EQ(SynthRequests()[0].words,
              (std::vector<uint32_t>{6, uint32_t(INLMSG_TRUMP_REQUESTSYNTHESIZE), 0, 1, 2}));
}

// The Yes/No question runs frames and server messages: the talisman records
// move (a new detail grows the spec's list) or the bag item goes and the
// cards reload. Only the keys cross the box: a moved record is found again,
// a card emptied meanwhile stops the synthesis, and no request ever goes out
// for an empty card (slot -1).
TEST_F(DlgTrumpSynthesizeTest, TheQuestionKeepsOnlyTheTalismansKeys)
{
    PanelTrumpSpellSynthesize* spell = m_pDialog->GetSpellPanel();
    TalismanSpec main = Talisman(900, 90, 50, 1000);
    main.spells[0] = 7001;
    TalismanSpec sub = Talisman(901, 91, 50, 1000);
    m_Trumps.AddSpell(7001, 7001);
    DropPair(spell, main, sub);
    ASSERT_TRUE(spell->GetMixButton()->IsEnable());

    // The records are freed and made again under their keys (the first
    // record's spell changes on the way): the copy for the result window is
    // the new record's.
    AnswerBox(kHUDMessageBoxYes, u"", [this] {
        for (const char* key : {"tal-main", "tal-sub"}) {
            TrumpDetail record = m_Talismans.m_ByKey[key];
            m_Talismans.m_ByKey.erase(key);
            m_Talismans.m_ByKey[key] = record;
        }
        m_Talismans.m_ByKey["tal-main"].dwValues[16] = 7002;
    });
    spell->GetMixButton()->Click();
    EXPECT_EQ(spell->GetAnimationState(), 1);
    m_pBed->Frame(3000);
    m_pBed->Frame(16);
    ASSERT_EQ(SynthRequests().size(), 1u);
    EXPECT_EQ(SynthRequests()[0].words,
              (std::vector<uint32_t>{6, uint32_t(INLMSG_TRUMP_REQUESTSYNTHESIZE), 0, 1, 1}));
    Notify(INLMSG_TRUMP_SYNTH_RESULT, [](IMessageWriter& w) {
        w.WriteBits(1, 32);
        w.WriteBits(1, 1);
    });
    EXPECT_TRUE(m_pSpellCheck->IsVisible());

    // The sub leaves the bag while the question is up and the item update
    // reloads the cards: Yes starts nothing.
    ClearSent();
    DropPair(spell, main, sub);
    AnswerBox(kHUDMessageBoxYes, u"", [this] {
        m_Items.m_Containers[2][1] = ITEM_INSTANCE{};
        m_Talismans.m_ByKey.erase("tal-sub");
        Notify(INLMSG_ITEM_INSTANCE_UPDATE, [](IMessageWriter& w) {
            w.WriteBits(2, 32);
            w.WriteBits(1, 32);
            w.WriteBits(0, 1);
        });
    });
    spell->GetMixButton()->Click();
    EXPECT_EQ(spell->GetAnimationState(), 0);
    EXPECT_EQ(spell->GetSubCard()->GetBagSlot(), -1);

    // Another talisman takes the sub's bag slot during the question: the
    // answer was about the other one.
    DropPair(spell, main, sub);
    AnswerBox(kHUDMessageBoxYes, u"", [this, sub] {
        Carry(1, "tal-other", sub);
        m_Talismans.m_ByKey.erase("tal-sub");
        Notify(INLMSG_ITEM_INSTANCE_UPDATE, [](IMessageWriter& w) {
            w.WriteBits(2, 32);
            w.WriteBits(1, 32);
            w.WriteBits(0, 1);
        });
    });
    spell->GetMixButton()->Click();
    EXPECT_EQ(spell->GetAnimationState(), 0);

    // The question is answered, and the sub goes during the animation: the
    // animation stops and nothing is sent.
    DropPair(spell, main, sub);
    AnswerBox(kHUDMessageBoxYes);
    spell->GetMixButton()->Click();
    ASSERT_EQ(spell->GetAnimationState(), 1);
    m_Items.m_Containers[2][1] = ITEM_INSTANCE{};
    Notify(INLMSG_ITEM_INSTANCE_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(2, 32);
        w.WriteBits(1, 32);
        w.WriteBits(0, 1);
    });
    m_pBed->Frame(3000);
    m_pBed->Frame(16);
    EXPECT_TRUE(SynthRequests().empty());
    EXPECT_EQ(spell->GetAnimationState(), 0);
}

// The avatar tab's box does not block: its OK counts only for the
// talismans it asked about, and the delayed request refuses an empty card.
TEST_F(DlgTrumpSynthesizeTest, TheAvatarAnswerCountsOnlyForTheTalismansAsked)
{
    PnlTrumpAvatarSynthesize* avatar = m_pDialog->GetAvatarPanel();
    m_pDialog->GetRadio(0)->SetCheck(0);
    m_pDialog->GetRadio(2)->SetCheck(1);
    TalismanSpec main = Talisman(900, 90, 40, 1000);
    TalismanSpec sub = Talisman(901, 91, 40, 1000);
    DropPair(avatar, main, sub);
    ASSERT_TRUE(avatar->GetMixButton()->IsEnable());
    avatar->GetMixButton()->Click();
    std::vector<TKyvMessageBox*> boxes = OpenKyvBoxes(kScreenWorld);
    ASSERT_EQ(boxes.size(), 1u);
    // The sub goes while the box is open.
    m_Items.m_Containers[2][1] = ITEM_INSTANCE{};
    Notify(INLMSG_ITEM_INSTANCE_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(2, 32);
        w.WriteBits(1, 32);
        w.WriteBits(0, 1);
    });
    boxes[0]->PressButton(kKyvBoxOK);
    EXPECT_FALSE(avatar->IsRequestPending());

    // OK in time, and the sub goes before the delayed request.
    DropPair(avatar, main, sub);
    avatar->GetMixButton()->Click();
    boxes = OpenKyvBoxes(kScreenWorld);
    ASSERT_EQ(boxes.size(), 1u);
    boxes[0]->PressButton(kKyvBoxOK);
    ASSERT_TRUE(avatar->IsRequestPending());
    m_Items.m_Containers[2][1] = ITEM_INSTANCE{};
    Notify(INLMSG_ITEM_INSTANCE_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(2, 32);
        w.WriteBits(1, 32);
        w.WriteBits(0, 1);
    });
    m_pBed->AdvanceClock(1001);
    CTimerList::GetInstance()->Update();
    EXPECT_TRUE(SynthRequests().empty());
}

// A talisman dragged from the inventory onto a card is put on it when the
// card takes it; an item without a talisman record is no talisman, and a
// card that refuses it says why.
TEST_F(DlgTrumpSynthesizeTest, TalismansAreDraggedFromTheInventoryOntoTheCards)
{
    for (const char* layout : {"DlgPackage.xml", "DlgPackage_PanelBottom.xml", "DlgPackage_PanelSlot1.xml",
                               "DlgPackage_PanelSlot2.xml", "DlgPackage_PanelSlot3.xml", "DlgPackage_PanelSlot4.xml"})
        m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    DlgPackage* package = LoadWorld<DlgPackage>("DlgPackage.xml");
    ASSERT_NE(package, nullptr);
    PanelTrumpInnateSynthesize* panel = m_pDialog->GetInnatePanel();
    Carry(0, "tal-main", Talisman(900, 90, 40, 1000));
    TalismanSpec sub = Talisman(901, 91, 40, 1000);
    Carry(1, "tal-sub", sub);
    m_Trumps.m_Trumps[91].iMixLimit = 1; // a main card's talisman only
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
    // Refused by the sub card: told so, the card stays empty.
    drag(1, panel->GetSubCard());
    EXPECT_EQ(panel->GetSubCard()->GetBagSlot(), -1);
    EXPECT_EQ(PromptLines().back(), GetHUDString("IDS_TRUMPSYNTHESIZE_DENY_VICE"));
    drag(2, panel->GetSubCard());
    EXPECT_EQ(PromptLines().back(), GetHUDString("IDS_TRUMPSYNTHESIZE_INVALID_TRUMP"));
    EXPECT_EQ(panel->GetSubCard()->GetBagSlot(), -1);
}

// A worn talisman dropped on a card is taken off first; with a full bag
// the player hears so and nothing moves.
TEST_F(DlgTrumpSynthesizeTest, AWornTalismanNeedsARoomInTheBag)
{
    PanelTrumpInnateSynthesize* panel = m_pDialog->GetInnatePanel();
    Wear(0, "tal-worn", Talisman(900, 90, 40, 1000));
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

} // namespace
