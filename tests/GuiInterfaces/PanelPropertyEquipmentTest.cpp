// The property window's equipment tab: every control needed, a right click
// taking a worn item off into the bag's first empty position (or the full
// bag message), the talisman slots opened by the character record, the
// star row lighting at most nine, the level-up button between the two
// maximum levels, the fashion switch's request, the partner item's
// confirmation, dragging a worn item onto a slot and the talisman swap texts.
#include "PropertyTestSupport.h"
#include "TalismanTestWords.h"

#include <algorithm>
#include <map>
#include <string>

#include "DialogFactory.h"
#include "DlgSystemPrompt.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDPicture.h"
#include "HUDRoller.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDRichLabel.h"
#include "HUDStringTable.h"
#include "HUDTips.h"
#include "HUDTrumpCard.h"
#include "PanelPropertyEquipment.h"
#include "PanelPropertyTrump.h"
#include "RichLabelElements.h"
#include "TrumpSpec.h"

namespace {

using propertytest::PropertyWindowTest;
using worldtest::Request;

class PanelPropertyEquipmentTest : public PropertyWindowTest {
protected:
    void SetUp() override
    {
        PropertyWindowTest::SetUp();
        m_pDialog = LoadProperty();
        ASSERT_NE(m_pDialog, nullptr);
        m_pPanel = static_cast<PanelPropertyEquipment*>(m_pDialog->GetTabPanel(DlgProperty::TAB_EQUIPMENT));
        ASSERT_EQ(m_pPanel, g_pPanelPropertyEquipment);
        ClearSent();
    }
    void ContainerUpdate(uint32_t container)
    {
        Notify(INLMSG_ITEM_CONTAINER_UPDATE, [container](IMessageWriter& m) {
            m.WriteBits(container, 32);
            m.WriteBits(0, 32);
        });
    }
    void MaxLevel(uint32_t eventId, uint32_t level)
    {
        Notify(eventId, [level](IMessageWriter& m) { m.WriteBits(level, 32); });
    }

    DlgProperty* m_pDialog = nullptr;
    PanelPropertyEquipment* m_pPanel = nullptr;
};

TEST_F(PanelPropertyEquipmentTest, EveryControlIsNeeded)
{
    EXPECT_NE(m_pPanel->GetSlot(0), nullptr);
    EXPECT_NE(m_pPanel->GetSlot(19), nullptr);
    EXPECT_EQ(m_pPanel->GetSlot(20), nullptr);
    EXPECT_EQ(m_pPanel->GetSlot(-1), nullptr);
    for (const char* control : {"DlgProperty_PanelEquipment_SlotFashion", "DlgProperty_PanelEquipment_Lblname",
                                "DlgProperty_PanelEquipment_ChkShowFashion"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/DlgProperty_PanelEquipment.xml",
                          LayoutWithout("DlgProperty_PanelEquipment.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgProperty>("DlgProperty.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(", File PanelPropertyEquipment, Line "));
    }
}

TEST_F(PanelPropertyEquipmentTest, RightClickTakesTheItemOffIntoTheFirstEmptyBagPosition)
{
    m_PropertyData.AddItem(100, 1, 0);
    m_Items.Put(1, 0, 100, "sword");
    m_Items.Put(1, 19, 0);
    m_Items.Put(2, 0, 100, "other");
    m_Items.Put(2, 1, 0);
    m_Items.Put(2, 2, 0);
    ContainerUpdate(1);
    m_pDialog->ShowTab(DlgProperty::TAB_EQUIPMENT);
    m_pBed->Frame();
    CHUDSlot* slot = m_pPanel->GetSlot(0);
    ASSERT_NE(slot->GetObject(), nullptr);
    const HUD_POSITION at = slot->GetScreenPos();
    ClearSent();
    m_pBed->RightClick(at.x + 4, at.y + 4);
    std::vector<Request> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, INLMSG_C2D_ITEMMOVE, 1, 0, 2, 1, 1}));

    // A full bag: message 99 and nothing sent.
    m_Items.Put(2, 1, 100, "b");
    m_Items.Put(2, 2, 100, "c");
    ClearSent();
    m_pBed->RightClick(at.x + 4, at.y + 4);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(SystemMessageIds(), std::vector<uint32_t>{99});
}

TEST_F(PanelPropertyEquipmentTest, TalismanSlotsOpenByTheCharacterRecord)
{
    const std::u16string open = GetHUDString("IDS_DLG_PROPERTY_EQUIPMENT_TIP_TRUMP");
    const std::u16string second = GetHUDString("IDS_DLG_PROPERTY_EQUIPMENT_TIP_TRUMP_1");
    const std::u16string third = GetHUDString("IDS_DLG_PROPERTY_EQUIPMENT_TIP_TRUMP_2");
    auto tip = [this](int32_t position) {
        CHUDTips* tips = m_pPanel->GetSlot(position)->GetDefaultTips();
        return tips ? tips->GetText() : std::u16string();
    };
    Player().nOpenTalismanSlots = 2;
    Notify(CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nOpenTalismanSlots)));
    EXPECT_TRUE(m_pPanel->GetSlot(11)->IsEnable());
    EXPECT_TRUE(m_pPanel->GetSlot(12)->IsEnable());
    EXPECT_FALSE(m_pPanel->GetSlot(13)->IsEnable());
    EXPECT_EQ(tip(11), open);
    EXPECT_EQ(tip(13), third);
    // None open: the first keeps the tip it had.
    Player().nOpenTalismanSlots = 0;
    Notify(CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nOpenTalismanSlots)));
    EXPECT_FALSE(m_pPanel->GetSlot(11)->IsEnable());
    EXPECT_EQ(tip(11), open);
    EXPECT_EQ(tip(12), second);
}

TEST_F(PanelPropertyEquipmentTest, TheStarRowLightsTheLinkedEquipmentsLowestLevelAtMostNine)
{
    // The ten linked positions, each with an item of upgrade level 12 but
    // the first, whose level the case sets; a broken star piece (no upgrade
    // row) counts as level 0.
    const uint8_t positions[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 15};
    const struct {
        int32_t firstLevel; // -1: no upgrade row
        bool allWorn;
        int32_t lit;
    } cases[] = {{0, true, 0}, {4, true, 4}, {9, true, 9}, {12, true, 9}, {-1, true, 0}, {12, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstLevel);
        m_Items.m_Containers.clear();
        m_PropertyData.m_EquipAttrs.clear();
        for (uint8_t position : positions) {
            if (!c.allWorn && position == 15)
                continue;
            const uint32_t templateId = 7000u + position;
            m_PropertyData.AddItem(templateId, 1, position);
            ItemImage& item = m_Items.Put(1, position, templateId);
            item.nStarAttrId = 900u + position;
            const int32_t level = position == 0 ? c.firstLevel : 12;
            if (level < 0)
                continue;
            EquipAttrTemplate& attr = m_PropertyData.m_EquipAttrs[item.nStarAttrId];
            std::memset(static_cast<void*>(&attr), 0, sizeof(attr));
            attr.iAttrLevel = level;
        }
        ContainerUpdate(1);
        int32_t lit = 0;
        for (int32_t i = 0; i < PanelPropertyEquipment::kStarCount; ++i)
            if (m_pPanel->GetStar(i)->GetSprite() && m_pPanel->GetStar(i)->GetSprite()->IsVisible())
                ++lit;
        EXPECT_EQ(lit, c.lit);
        EXPECT_NE(m_pPanel->GetStar(0)->GetTips(), nullptr);
    }
}

TEST_F(PanelPropertyEquipmentTest, TheLevelUpButtonWaitsForBothMaximaAndTheExperience)
{
    m_PropertyData.AddRaceLevel(1, 10).iNextLevelExp = 500;
    m_PropertyData.AddRaceLevel(1, 50).iNextLevelExp = 500;
    CHUDButton* button = m_pPanel->GetUpgradeButton();
    button->Enable(false);
    Player().nExperience = 600;
    // Neither maximum known yet: the button keeps its state.
    Notify(INLMSG_CHAR_DATA_UPDATE);
    EXPECT_FALSE(button->IsEnable());
    MaxLevel(INLMSG_NTFY_SVR_MAX_LEVEL, 50);
    EXPECT_FALSE(button->IsEnable());
    MaxLevel(INLMSG_NTFY_AUTO_UPGRADE_MAX_LEVEL, 10);
    EXPECT_TRUE(button->IsEnable());
    const struct {
        uint32_t level, experience;
        bool enabled;
    } cases[] = {{10, 500, true}, {10, 499, false}, {9, 600, false}, {50, 600, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.experience);
        Player().nLevel = c.level;
        Player().nExperience = c.experience;
        Notify(CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nExperience)));
        EXPECT_EQ(button->IsEnable(), c.enabled);
    }
}

TEST_F(PanelPropertyEquipmentTest, TheFashionSwitchSendsItsStateButTheRecordDoesNot)
{
    Player().stLook.nFashionShown = 1;
    Notify(INLMSG_CHAR_DATA_UPDATE);
    EXPECT_EQ(m_pPanel->GetFashionCheck()->GetCheck(), 1);
    EXPECT_TRUE(Requests().empty());
    m_pDialog->ShowTab(DlgProperty::TAB_EQUIPMENT);
    m_pBed->Frame();
    const HUD_POSITION at = m_pPanel->GetFashionCheck()->GetScreenPos();
    m_pBed->Click(at.x + 4, at.y + 4);
    const std::vector<Request> requests = Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().words, (std::vector<uint32_t>{6, INLMSG_CHAR_OP_REQ, 2, 0, 0}));
}

} // namespace

namespace {

// The attribute changes of an equipment swap float over the preview, one
// line per changed figure; a swap that changes nothing shows none.
TEST_F(PanelPropertyEquipmentTest, ASwapShowsOnlyTheFiguresThatChanged)
{
    m_PropertyData.AddItem(300, 1, 1).fPhyDef = 30.0f;
    m_PropertyData.AddItem(301, 1, 1).fPhyDef = 10.0f;
    m_PropertyData.AddItem(302, 1, 1).fPhyDef = 30.0f;
    auto shown = [this] {
        std::vector<std::u16string> texts;
        for (CHUDRoller* roller : m_pPanel->GetRollers())
            if (roller->IsVisible() && !roller->GetMessages().empty())
                texts.push_back(roller->GetMessages().back().text);
        return texts;
    };
    auto contains = [](const std::vector<std::u16string>& texts, const std::u16string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    // The new helmet (30) against the old (10).
    m_pPanel->ShowEquipChanges(&m_Items.Put(1, 1, 300, "new"), &m_Items.Put(2, 4, 301, "old"));
    std::vector<std::u16string> texts = shown();
    EXPECT_TRUE(contains(texts, u"Defence +20")) << texts.size();
    EXPECT_FALSE(contains(texts, u"Magic defence +0"));
    // No old item: the new item's own totals.
    m_pPanel->ShowEquipChanges(&m_Items.Put(1, 1, 300, "new"), nullptr);
    EXPECT_TRUE(contains(shown(), u"Defence +30"));
    // Two equal helmets: nothing at all.
    m_pPanel->ShowEquipChanges(&m_Items.Put(1, 1, 300, "new"), &m_Items.Put(2, 4, 302, "same"));
    EXPECT_TRUE(shown().empty());
}

} // namespace

namespace {

// The leftovers of the equipment tab: the partner item's confirmation on a
// right click, dragging a worn item onto a slot, and the talisman swap
// texts from the two talisman records.
class CEquipMovesTrumps final : public CTrumpSpec {
public:
    std::map<std::string, TrumpDetail> m_ByKey;
    const TrumpDetail* GetTrumpInfo(const char* key) override
    {
        auto it = m_ByKey.find(key ? key : "");
        return it == m_ByKey.end() ? nullptr : &it->second;
    }
};

class PanelPropertyEquipmentMovesTest : public PanelPropertyEquipmentTest {
protected:
    void TearDown() override
    {
        g_pTrumpSpec = nullptr;
        PanelPropertyEquipmentTest::TearDown();
    }
    // A slot of another window that takes drops: its kind and index.
    CHUDSlot* TargetSlot(int32_t kind, int32_t index)
    {
        if (!m_pTargetHost) {
            m_pTargetHost = new CHUDDialog(nullptr, 99100, HUD_RECT(0, 0, 200, 200));
            GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(m_pTargetHost);
        }
        auto* slot = new CHUDSlot(m_pTargetHost, 99101 + m_nTargets++, HUD_RECT(0, 0, 32, 32));
        slot->SetSlotKind(kind);
        slot->SetSlotIndex(index);
        slot->SetDragEnable(true);
        slot->Show(true);
        return slot;
    }
    int Query(CHUDWindow* target)
    {
        CSlotDragData data;
        CHUDDragMessage drag(m_pPanel->GetSlot(0), &data);
        return drag.CanDrop(target);
    }
    bool Drop(CHUDWindow* target)
    {
        CSlotDragData data;
        CHUDDragMessage drag(m_pPanel->GetSlot(0), &data);
        drag.SetResultFlags(4, 1);
        drag.Drop(target);
        return drag.TestResultFlags(4) != 0;
    }

    CHUDDialog* m_pTargetHost = nullptr;
    int32_t m_nTargets = 0;
    CEquipMovesTrumps m_EquipTrumps;
};

TEST_F(PanelPropertyEquipmentMovesTest, APartnerItemIsTakenOffOnlyAfterOK)
{
    m_PropertyData.AddItem(470, 47, 14);
    m_Items.Put(1, 14, 470, "partner");
    m_Items.Put(2, 0, 0);
    ContainerUpdate(1);
    m_pDialog->ShowTab(DlgProperty::TAB_EQUIPMENT);
    m_pBed->Frame();
    const HUD_POSITION at = m_pPanel->GetSlot(14)->GetScreenPos();
    AnswerBox(8);
    m_pBed->RightClick(at.x + 4, at.y + 4);
    EXPECT_TRUE(Requests().empty());
    AnswerBox(1);
    m_pBed->RightClick(at.x + 4, at.y + 4);
    ASSERT_EQ(m_Boxes.size(), 2u);
    EXPECT_EQ(m_Boxes[1], GetHUDString("IDS_DLG_PACKAGE_CHANGEFELLOW_CONFIRM"));
    std::vector<Request> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, INLMSG_C2D_ITEMMOVE, 1, 14, 2, 0, 1}));
}

// A worn talisman dragged onto a talisman card goes to it when the card
// takes it; a worn item without a talisman record is no talisman.
TEST_F(PanelPropertyEquipmentMovesTest, AWornTalismanIsDraggedOntoATalismanCard)
{
    m_pBed->WriteFile("HUD/DlgTrumpCard.xml", logintest::ReadSourceFile("DlgTrumpCard.xml"));
    m_pBed->WriteFile("HUD/DlgSystem_Prompt.xml", logintest::ReadSourceFile("DlgSystem_Prompt.xml"));
    m_pBed->WriteFile("HUD/CardHost.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<HUDDialog id="-1" name="CardHost"><Rect x="300" y="0" width="200" height="240"/>
  <Style color="10000" background="10000" split="1000" font="10000"/><Children>
    <HUDTrumpCard id="7" name="Host_Card"><Rect x="10" y="10" width="160" height="220"/>
      <Style color="10000" background="10000" split="10000" font="10000"/></HUDTrumpCard>
  </Children></HUDDialog>)");
    DlgSystemPrompt* prompt = LoadWorld<DlgSystemPrompt>("DlgSystem_Prompt.xml");
    ASSERT_NE(prompt, nullptr);
    CHUDDialog* host = LoadPlainDialog("CardHost.xml", GetWindowManager()->FindScreen(kScreenWorld));
    ASSERT_NE(host, nullptr);
    auto* card = dynamic_cast<CHUDTrumpCard*>(host->FindChildByName("Host_Card"));
    ASSERT_NE(card, nullptr);
    card->SetSubType(CHUDTrumpCard::ROLE_MAIN);
    std::vector<std::pair<int32_t, int32_t>> drops;
    card->AddEventHandler(this, kTrumpCardEventDropped, [&drops](CHUDMessage* message) {
        auto* pair = static_cast<CHUDIntPairMessage*>(message);
        drops.push_back({pair->m_Value1, pair->m_Value2});
    });
    m_PropertyData.AddItem(900, 11, 11);
    TrumpTemplate& trump = m_PropertyData.m_Trumps[90];
    std::memset(static_cast<void*>(&trump), 0, sizeof(trump));
    trump.nTrumpId = 90;
    trump.nTrumpItemId = 900;
    m_Items.Put(1, 11, 900, "worn-bell");
    m_Items.Put(1, 12, 900, "no-record");
    // The worn talisman has its record; the other item has none.
    m_EquipTrumps.m_ByKey["worn-bell"] = TrumpDetail{};
    g_pTrumpSpec = &m_EquipTrumps;
    for (int32_t position : {11, 12}) {
        CSlotDragData data;
        CHUDDragMessage drag(m_pPanel->GetSlot(position), &data);
        EXPECT_EQ(drag.CanDrop(card), 1) << position;
        drag.Drop(card);
    }
    // The card takes no talisman whose record names no template.
    EXPECT_TRUE(drops.empty());
    const auto& lines = prompt->GetText()->GetParagraphs();
    ASSERT_FALSE(lines.empty());
    std::u16string last;
    for (CHUDRichLabelElement* element : lines.back()->GetElements())
        last += element->GetText();
    EXPECT_EQ(last, GetHUDString("IDS_TRUMPSYNTHESIZE_INVALID_TRUMP"));
}

TEST_F(PanelPropertyEquipmentMovesTest, AWornItemIsDraggedOntoBagAndEquipmentSlotsOnly)
{
    m_PropertyData.AddItem(100, 1, 0);
    m_Items.Put(1, 0, 100, "sword");
    CHUDSlot* bag = TargetSlot(2, 3);
    CHUDSlot* worn = TargetSlot(1, 9);
    CHUDSlot* shortcut = TargetSlot(7, 0);
    CHUDSlot* locked = TargetSlot(2, 4);
    locked->SetDragEnable(false);
    EXPECT_EQ(Query(bag), 1);
    EXPECT_EQ(Query(worn), 1);
    EXPECT_EQ(Query(shortcut), 0);
    EXPECT_EQ(Query(locked), 0);
    EXPECT_EQ(Query(m_pPanel), 0);
    EXPECT_EQ(Query(m_pPanel->GetSlot(0)), 0);

    EXPECT_TRUE(Drop(bag));
    std::vector<Request> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, INLMSG_C2D_ITEMMOVE, 1, 0, 2, 3, 1}));
    // Nowhere: nothing moves and the drop is not taken.
    ClearSent();
    EXPECT_FALSE(Drop(nullptr));
    EXPECT_TRUE(Requests().empty());
}

// The differences would be the talismans' attack and defence values, which
// the talisman record does not hold (the words the tab once read them from
// do not count): no difference shows.
TEST_F(PanelPropertyEquipmentMovesTest, ATalismanSwapShowsNoDifferenceTheRecordDoesNotHold)
{
    g_pTrumpSpec = &m_EquipTrumps;
    TrumpDetail added;
    SetTalismanWord(added, 6, 50);
    SetTalismanWord(added, 9, 7);
    TrumpDetail removed;
    SetTalismanWord(removed, 6, 20);
    SetTalismanWord(removed, 9, 7);
    m_EquipTrumps.m_ByKey["new-bell"] = added;
    m_EquipTrumps.m_ByKey["old-bell"] = removed;
    m_PropertyData.AddItem(500, 11, 11);
    auto shown = [this] {
        std::vector<std::u16string> texts;
        for (CHUDRoller* roller : m_pPanel->GetRollers())
            if (roller->IsVisible() && !roller->GetMessages().empty())
                texts.push_back(roller->GetMessages().back().text);
        return texts;
    };
    m_pPanel->ShowTrumpChanges(&m_Items.Put(1, 11, 500, "new-bell"), &m_Items.Put(2, 2, 500, "old-bell"));
    EXPECT_TRUE(shown().empty());
    m_pPanel->ShowTrumpChanges(&m_Items.Put(1, 11, 500, "new-bell"), &m_Items.Put(2, 2, 500, "plain"));
    EXPECT_TRUE(shown().empty());
    // A new item without a record shows nothing.
    m_pPanel->ShowTrumpChanges(&m_Items.Put(1, 11, 500, "plain"), nullptr);
    EXPECT_TRUE(shown().empty());
}

} // namespace
