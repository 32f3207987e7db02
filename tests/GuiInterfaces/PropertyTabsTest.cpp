// The property window's talisman, noble, honour and renown tabs on their
// layouts: every control needed, the talisman display, its spell abandon,
// cultivation and take-off; the noble rows, experience and privilege grid;
// the glory figures; the renown tree and its bars.
#include "PropertyTestSupport.h"
#include "TalismanTestWords.h"

#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "CharData.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDLabelProgressBar.h"
#include "HUDProgressBar.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDTreeView.h"
#include "HUDTreeViewItem.h"
#include "HonorSpec.h"
#include "InlMsg.h"
#include "PanelPropertyHonor.h"
#include "PanelPropertyReputation.h"
#include "PanelPropertyTrump.h"
#include "PnlPropNoble.h"
#include "ReputationSpec.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "TrumpSpec.h"

namespace {

using propertytest::PropertyWindowTest;
using worldtest::Request;

// The records the four tabs read; everything else answers nothing.
class CPropertyTabsData final : public CDataTemplate {
public:
    // A map rather than a vector, because its nodes stay put: the reference AddNoble returns for
    // level 1 stays valid while levels 2 and 3 are added.
    std::map<uint32_t, NobleTemplate> m_Nobles;
    // Owns the action records. m_Actions holds bare pointers into this vector and a push_back may
    // move its elements, so the list is filled by Seal() once the records are complete.
    std::vector<ActionTemplate> m_ActionRecords;
    RecordList<ActionTemplate> m_Actions;
    std::vector<RenownTemplate> m_RenownRecords;
    RecordList<RenownTemplate> m_Renowns;
    std::map<uint32_t, TrumpTemplate> m_Trumps;
    std::map<uint32_t, SpellTemplate> m_Spells;
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<int32_t, RaceLevelTemplate> m_TalismanLevels;

    // A level without a row answers null. The noble tests rely on this for levels 0 and 9, which
    // lie outside the rows they add.
    const NobleTemplate* GetNobleTemplate(uint32_t level) const override
    {
        auto it = m_Nobles.find(level);
        return it == m_Nobles.end() ? nullptr : &it->second;
    }
    // Empty until Seal() has run, so a tab loaded before that would find no actions to build its
    // grid from.
    const RecordList<ActionTemplate>& GetActionTemplateList() const override { return m_Actions; }
    const RecordList<RenownTemplate>& GetRenownTemplateList() const override { return m_Renowns; }
    const TrumpTemplate* GetTrumpTemplate(uint32_t id) const override
    {
        auto it = m_Trumps.find(id);
        return it == m_Trumps.end() ? nullptr : &it->second;
    }
    const SpellTemplate* GetSpellTemplate(uint32_t id) const override
    {
        auto it = m_Spells.find(id);
        return it == m_Spells.end() ? nullptr : &it->second;
    }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    // Answers for race 8 alone, the race id the talisman rows carry. The same level asked for
    // under another race gives null, so a tab asking with the wrong race would find no experience
    // limit.
    const RaceLevelTemplate* GetRaceLevelTemplate(uint32_t race, int32_t level) const override
    {
        auto it = m_TalismanLevels.find(level);
        return race == 8 && it != m_TalismanLevels.end() ? &it->second : nullptr;
    }
    // The same cost of 30 for every id, so no test depends on which talisman is asked about.
    int32_t GetNimbusConsume(uint32_t) const override { return 30; }

    // Starts from a zeroed row, so the privilege fields a test does not set stay 0 and adding a
    // level again wipes what it held. The title is copied with one byte less than the field, which
    // leaves the zero from the memset as its end.
    NobleTemplate& AddNoble(uint32_t level, uint32_t nextExp, uint32_t dailyReduce, const char* title)
    {
        NobleTemplate& row = m_Nobles[level];
        std::memset(static_cast<void*>(&row), 0, sizeof(row));
        row.nLevel = level;
        row.nNextLvReqExp = nextExp;
        row.nDailyReduce = dailyReduce;
        std::strncpy(row.szTitle, title, sizeof(row.szTitle) - 1);
        return row;
    }
    // Built before the tabs load; the lists then point into the records.
    void AddAction(uint32_t id, uint32_t type, uint32_t privilege)
    {
        ActionTemplate action;
        std::memset(static_cast<void*>(&action), 0, sizeof(action));
        action.nActId = id;
        action.nActType = type;
        action.nOperate = privilege;
        m_ActionRecords.push_back(action);
    }
    // The limits fill iUpLimit1 to iUpLimit8 in the order given. A shorter list leaves the
    // remaining limits at 0, and the list may hold at most eight values.
    void AddRenown(uint32_t id, uint32_t type, uint32_t position, const char* title,
                   std::initializer_list<int32_t> limits)
    {
        RenownTemplate renown;
        std::memset(static_cast<void*>(&renown), 0, sizeof(renown));
        renown.nRenownId = id;
        renown.nType = type;
        renown.nNodePos = position;
        std::strncpy(renown.szTitle, title, sizeof(renown.szTitle) - 1);
        // The limits are eight separate fields rather than an array, so their addresses are
        // gathered here to let one loop fill them.
        int32_t* out[] = {&renown.iUpLimit1, &renown.iUpLimit2, &renown.iUpLimit3, &renown.iUpLimit4,
                          &renown.iUpLimit5, &renown.iUpLimit6, &renown.iUpLimit7, &renown.iUpLimit8};
        int i = 0;
        for (int32_t limit : limits)
            *out[i++] = limit;
        m_RenownRecords.push_back(renown);
    }
    // Builds both pointer lists from the finished records, in the order they were added. Clearing
    // first keeps a second call from doubling the entries. A record added after this may move the
    // vector and leave the lists pointing at freed memory, so call Seal() again after any late
    // addition.
    void Seal()
    {
        m_Actions.clear();
        for (const ActionTemplate& action : m_ActionRecords)
            m_Actions.push_back(&action);
        m_Renowns.clear();
        for (const RenownTemplate& renown : m_RenownRecords)
            m_Renowns.push_back(&renown);
    }
    SpellTemplate& AddSpell(uint32_t id, const char* name, int32_t level)
    {
        SpellTemplate& spell = m_Spells[id];
        std::memset(static_cast<void*>(&spell), 0, sizeof(spell));
        spell.nSpellId = id;
        std::strncpy(spell.szName, name, sizeof(spell.szName) - 1);
        spell.iSpellLevel = level;
        return spell;
    }
};

// Stands in for the item store: containers by number, each a vector indexed by slot. The tests use
// container 1 for worn items and container 2 for the bag.
class CPropertyTabsItems final : public CItemDAO {
public:
    std::map<uint32_t, std::vector<ItemImage>> m_Containers;
    const std::vector<ItemImage>& GetContainer(uint32_t container) override
    {
        // The method returns a reference, so the empty answer for an unknown container has to
        // outlive the call; a local vector would not.
        static const std::vector<ItemImage> kNone;
        auto it = m_Containers.find(container);
        return it == m_Containers.end() ? kNone : it->second;
    }
    // Places an item in a slot and grows the container as far as needed. Put(1, 11, ...) on an
    // empty container makes twelve entries, of which 0 to 10 are value-initialised and so hold
    // template id 0.
    void Put(uint32_t container, uint8_t slot, uint32_t templateId, const char* key)
    {
        std::vector<ItemImage>& items = m_Containers[container];
        if (items.size() <= slot)
            items.resize(size_t(slot) + 1, ItemImage{});
        ItemImage& item = items[slot];
        // Wipes the slot before filling it, so nothing of an earlier item remains, such as the
        // tail of a longer key.
        item = ItemImage{};
        item.nTemplateId = templateId;
        // Template id 0 stands for an empty position and gets a stack count of 0. Put(2, 1, 0, "")
        // uses this to give the bag a second, free position.
        item.nStackCount = templateId ? 1 : 0;
        std::strncpy(item.szGuid, key, sizeof(item.szGuid) - 1);
        item.byContainer = uint8_t(container);
        item.bySlot = slot;
    }
};

// Talisman records by item key. The key must equal the szGuid that Put() wrote for the worn item,
// since that string is the link between the item and its record.
class CPropertyTabsTrumps final : public CTrumpSpec {
public:
    std::map<std::string, TrumpDetail> m_ByKey;
    const TrumpDetail* GetTrumpInfo(const char* key) override
    {
        // A null key is looked up as an empty string, because building a std::string from a null
        // pointer is undefined.
        auto it = m_ByKey.find(key ? key : "");
        return it == m_ByKey.end() ? nullptr : &it->second;
    }
};

// Renown values by renown id. An id without an entry answers null, which is how the tests express
// a renown the character has no value for.
class CPropertyTabsRenown final : public CReputationSpec {
public:
    std::map<uint32_t, RenownEntry> m_Entries;
    const RenownEntry* GetRenown(uint32_t renownId) override
    {
        auto it = m_Entries.find(renownId);
        return it == m_Entries.end() ? nullptr : &it->second;
    }
};

// The fixture: the tabs' records installed before the dialog loads, so that
// the privilege grid and the renown tree are built from them.
class PropertyTabsTest : public PropertyWindowTest {
protected:
    // The order matters. The base sets up first, then the globals are pointed at this fixture's
    // data, then Records() fills it and Seal() builds the lists, and only then does the dialog
    // load, since its tabs read the records while loading. The final ClearSent() drops whatever
    // loading sent, so a test sees its own requests alone.
    void SetUp() override
    {
        PropertyWindowTest::SetUp();
        g_pDataTemplate = &m_TabsData;
        g_pItemDAO = &m_TabsItems;
        g_pTrumpSpec = &m_TabsTrumps;
        g_pRequtationSpec = &m_TabsRenown;
        g_pHonorSpec = &m_TabsHonor;
        Records();
        m_TabsData.Seal();
        m_pDialog = LoadProperty();
        ASSERT_NE(m_pDialog, nullptr);
        ClearSent();
    }
    // These globals point at members of this fixture, which is destroyed after the test, so they
    // are cleared here before the base tears down the rest.
    void TearDown() override
    {
        g_pTrumpSpec = nullptr;
        g_pRequtationSpec = nullptr;
        g_pHonorSpec = nullptr;
        PropertyWindowTest::TearDown();
    }
    // Called from SetUp() before the dialog loads, so a derived fixture's override decides what
    // the tabs are built from. The honour tests keep this empty version and so run with no noble
    // or renown records.
    virtual void Records() {}

    std::u16string Caption(CHUDLabel* label) const { return label ? label->GetCaption() : u"<none>"; }
    // Writes the layout without one control, loads a second property window and expects that load
    // to fail as a whole. With a null logged text the failure itself is checked and the console is
    // left for the caller to inspect.
    void ExpectTabFails(const char* layout, const char* control, const char* logged)
    {
        SCOPED_TRACE(control);
        m_pBed->WriteFile(std::string("HUD/") + layout, LayoutWithout(layout, control));
        // Cleared just before the load, so a message from an earlier failing load cannot satisfy
        // this check. The lines written by this load stay readable after the helper returns.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgProperty>("DlgProperty.xml"), nullptr);
        if (logged) {
            EXPECT_TRUE(ConsoleHas(logged));
        }
        // Puts the complete layout back, so that the next call in the same test leaves out exactly
        // one control. The checks above are EXPECT rather than ASSERT, so this line is reached
        // even when they fail.
        m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    }

    CPropertyTabsData m_TabsData;
    CPropertyTabsItems m_TabsItems;
    CPropertyTabsTrumps m_TabsTrumps;
    CPropertyTabsRenown m_TabsRenown;
    CHonorSpec m_TabsHonor;
    DlgProperty* m_pDialog = nullptr;
};

// --- Talisman tab -------------------------------------------------------------

class PanelPropertyTrumpTest : public PropertyTabsTest {
protected:
    // One talisman item and one talisman template, both under id 500, with a level row for level
    // 12 and two spells. The display tests expect their texts from these values.
    void Records() override
    {
        ItemTemplate& item = m_TabsData.m_Items[500];
        std::memset(static_cast<void*>(&item), 0, sizeof(item));
        item.nTemplateId = 500;
        item.nItemType = 11;
        item.iReqMinLevel = 30;
        std::strncpy(item.szName, "Jade Bell", sizeof(item.szName) - 1);
        // The talisman template of the talisman item 500, keyed by its id.
        TrumpTemplate& trump = m_TabsData.m_Trumps[500];
        std::memset(static_cast<void*>(&trump), 0, sizeof(trump));
        trump.nTrumpId = 500;
        trump.nTrumpItemId = 500;
        trump.iMainCapacity = 0x4 | 0x8;
        trump.iNimbusConsume = 50;
        RaceLevelTemplate& row = m_TabsData.m_TalismanLevels[12];
        std::memset(static_cast<void*>(&row), 0, sizeof(row));
        row.nRaceId = 8;
        row.iLevel = 12;
        // With the 400 experience that Wear() gives, the tab has to show 1000 - 400 = 600 still
        // missing.
        row.iNextLevelExp = 1000;
        m_TabsData.AddSpell(5001, "Thunder", 3);
        m_TabsData.AddSpell(5003, "Frost", 1);
    }
    void SetUp() override
    {
        PropertyTabsTest::SetUp();
        // The cast is unchecked, so the comparison with the tab's own global pointer confirms that
        // this tab index really holds the talisman panel.
        m_pTab = static_cast<PanelPropertyTrump*>(m_pDialog->GetTabPanel(DlgProperty::TAB_TRUMP));
        ASSERT_EQ(m_pTab, g_pPanelPropertyTrump);
    }
    // Puts talisman 500 on at an equipment position and stores its record under the same key.
    // Positions 11 and 12 belong to the first and second radio. The tab is not told: a test has to
    // send a notice afterwards, such as ContainerUpdate(), before the display changes.
    TrumpDetail& Wear(uint8_t position, const char* key)
    {
        m_TabsItems.Put(1, position, 500, key);
        TrumpDetail& record = m_TabsTrumps.m_ByKey[key];
        record = TrumpDetail();
        record.nLevel = 12;
        record.nExperience = 400;
        // The spell id (byte 76), the first of the talisman's spells: the
        // active one.
        record.nSpellId = 5001;
        // A template, the savvy, the physical defence and the spells where
        // the tab once read them: the record does not hold them there.
        SetTalismanWord(record, 1, 70);
        SetTalismanWord(record, 5, 9);
        SetTalismanWord(record, 8, 77);
        SetTalismanWord(record, 16, 5001);
        SetTalismanWord(record, 17, 4242);
        // 5003 is a spell the data knows as "Frost", so a tab reading this word would show a name.
        // That makes the empty rows in the display test meaningful.
        SetTalismanWord(record, 18, 5003);
        return record;
    }
    // Reports container 1, the worn items. A test that also changes the bag through Put() sends
    // this same notice.
    void ContainerUpdate()
    {
        Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& m) { m.WriteBits(1, 32); });
    }
    // The state travels as eight bits. In these tests 0 means that cultivation has begun, while 7
    // is merely a value that is neither 0 nor 1.
    void Nazarite(uint32_t state)
    {
        Notify(INLMSG_NAZARITE_STATE, [state](IMessageWriter& m) { m.WriteBits(state, 8); });
    }
    // The cultivation requests' wanted states.
    std::vector<uint32_t> CultivateRequests() const
    {
        // Collects the wanted state of each cultivation request in the order sent. The first word
        // of a message is skipped, the second must be the request id, and exactly eight bits must
        // remain. A request of another length is left out, so it shows up as a missing entry in
        // the comparison.
        std::vector<uint32_t> wanted;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            read.U32();
            if (read.U32() == INLMSG_TRUMP_REQUESTNAZARITE && read.Remaining() == 8)
                wanted.push_back(uint32_t(read.Bits(8)));
        }
        return wanted;
    }

    PanelPropertyTrump* m_pTab = nullptr;
};

TEST_F(PanelPropertyTrumpTest, EveryControlIsNeeded)
{
    // Pairs a control's name in the layout with the name its failed load is logged under. The
    // blank at the end of the first control is part of its name, and the second is logged under
    // the control's own name instead of a member's.
    for (const auto& [control, member] : std::vector<std::pair<const char*, const char*>>{
             {"DlgProperty_PanelTrump_LblHPRegain ", "m_pLblHPRegain"},
             {"DlgProperty_PanelTrump_LblTrumpFightVslue", "DlgProperty_PanelTrump_LblTrumpFightVslue"},
             {"DlgProperty_PanelTrump_LblTitleLimit", "m_pLblTitleLimit"},
             {"DlgProperty_PanelTrump_SlotSpell2", "m_pSlotSpell[2]"},
             {"DlgProperty_PanelTrump_BtnLost1", "m_pBtnAbandon[1]"},
             {"DlgProperty_PanelTrump_BtnCultivate", "m_pBtnCultivate"}})
        ExpectTabFails("DlgProperty_PanelTrump.xml", control,
                       (std::string("Load Control Failed ") + member + ", File PanelPropertyTrump, Line ").c_str());
}

// A worn talisman shows through its item's talisman template: the name of
// the item the template names, the type of its main capacity, and the
// record's level with the experience still missing. The record's spell is
// the active spell's row, which offers its abandon; what the record does
// not hold (savvy, the passive and the XP spell) shows nothing.
TEST_F(PanelPropertyTrumpTest, AWornTalismanShowsThroughItsItem)
{
    // Nothing worn: the cleared display.
    EXPECT_EQ(Caption(m_pTab->GetLabel("LblLevel")), u"Level: 0");
    // The cleared name is wholly empty, without its "Name: " prefix, while the level keeps its
    // prefix and shows 0.
    EXPECT_EQ(Caption(m_pTab->GetLabel("LblName")), u"");
    EXPECT_FALSE(m_pTab->GetAbandonButton(0)->IsVisible());

    // Position 11 belongs to the first radio, which is chosen from the start, so the talisman
    // shows without any selection.
    Wear(11, "bell");
    ContainerUpdate();
    EXPECT_EQ(Caption(m_pTab->GetLabel("LblName")), u"Name: Jade Bell");
    EXPECT_EQ(Caption(m_pTab->GetLabel("LblType")), u"Type: Physical defence");
    EXPECT_EQ(Caption(m_pTab->GetLabel("LblLevel")), u"Level: 12");
    EXPECT_EQ(Caption(m_pTab->GetLabel("LblNeedExp")), u"Experience to next level: 600");
    EXPECT_EQ(Caption(m_pTab->GetLabel("LblLevelLimit")), u"Required level: 30");
    EXPECT_EQ(Caption(m_pTab->GetLabel("LblGenius")), u"");
    EXPECT_EQ(Caption(m_pTab->GetSpellLabel(0)), u"Thunder");
    // An ASSERT, since the next line dereferences the object.
    ASSERT_NE(m_pTab->GetSpellSlot(0)->GetObject(), nullptr);
    EXPECT_EQ(m_pTab->GetSpellSlot(0)->GetObject()->GetID(), 5001);
    EXPECT_TRUE(m_pTab->GetAbandonButton(0)->IsVisible());
    // Words 17 and 18 of the record hold 4242 and 5003, yet both rows must stay empty: no name, no
    // spell object and no abandon button.
    for (int32_t row : {1, 2}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Caption(m_pTab->GetSpellLabel(row)), u"");
        EXPECT_EQ(m_pTab->GetSpellSlot(row)->GetObject(), nullptr);
        EXPECT_FALSE(m_pTab->GetAbandonButton(row)->IsVisible());
    }

    // An item without a talisman template shows the name of none.
    m_TabsData.m_Trumps.erase(500);
    // The template is looked up anew on each update. The name depends on it and vanishes, while
    // the level comes from the talisman's own record and stays 12.
    ContainerUpdate();
    EXPECT_EQ(Caption(m_pTab->GetLabel("LblName")), u"");
    EXPECT_EQ(Caption(m_pTab->GetLabel("LblLevel")), u"Level: 12");
}

TEST_F(PanelPropertyTrumpTest, RadiosFollowTheOpenSlotsAndChooseThePosition)
{
    // Worn at the second position, so the first stays empty. No container notice is sent here; the
    // character data below refreshes the tab.
    Wear(12, "second");
    // Two open slots enable radios 0 and 1 and leave radio 2 disabled.
    Player().nOpenTalismanSlots = 2;
    Player().nNimbus = 40;
    Notify(INLMSG_CHAR_DATA);
    EXPECT_TRUE(m_pTab->GetRadio(0)->IsEnable());
    EXPECT_TRUE(m_pTab->GetRadio(1)->IsEnable());
    EXPECT_FALSE(m_pTab->GetRadio(2)->IsEnable());
    // The spirit's maximum is not in the character record: the label shows
    // nothing.
    EXPECT_EQ(Caption(m_pTab->GetLabel("LblSpiritValue")), u"");
    // The first position is empty.
    EXPECT_EQ(Caption(m_pTab->GetLabel("LblLevel")), u"Level: 0");

    // The radio is checked first and its event 109 then raised by hand, which makes the tab take
    // over the choice without a mouse click.
    m_pTab->GetRadio(1)->SetCheck(1);
    m_pTab->GetRadio(1)->RaisePlainEvent(109);
    EXPECT_EQ(m_pTab->GetSelected(), 1);
    // The slot follows the choice: the first talisman position is 11, so choice 1 gives 11 + 1 =
    // 12.
    EXPECT_EQ(m_pTab->GetTrumpSlot()->GetSlotIndex(), 12);
    EXPECT_EQ(Caption(m_pTab->GetLabel("LblLevel")), u"Level: 12");

    // Logout resets the choice to the first talisman.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(m_pTab->GetSelected(), 0);
    EXPECT_NE(m_pTab->GetRadio(0)->GetCheck(), 0);
    EXPECT_EQ(m_pTab->GetRadio(1)->GetCheck(), 0);
    EXPECT_EQ(Caption(m_pTab->GetLabel("LblLevel")), u"Level: 0");
}

// The active spell is abandoned from its row after a yes: {6, 414, spell
// id, the talisman's position}. No goes without a request, and a row
// without a spell asks nothing.
TEST_F(PanelPropertyTrumpTest, TheActiveSpellIsAbandonedFromItsRow)
{
    Wear(11, "bell");
    ContainerUpdate();
    m_pDialog->ShowTab(DlgProperty::TAB_TRUMP);
    m_pBed->Frame();
    // The expected question is built from the same text resource the dialog uses, with the spell's
    // name filled in, so a change of wording does not break the test.
    std::u16string question;
    FormatW(question, GetHUDString("IDS_DLG_PROPERTY_TALISMAN_SPELL_ABANDON_CONFIRM").c_str(), u"Thunder");
    // Answer 4 is the no and must send nothing. Answer 1 is the yes and sends one request, whose
    // last two words are the spell 5001 and the position 11.
    const struct {
        int32_t answer;
        std::vector<std::vector<uint32_t>> sent;
    } cases[] = {{4, {}}, {1, {{6, uint32_t(INLMSG_TRUMP_REQUESTABANDBON), 5001, 11}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        m_Boxes.clear();
        ClearSent();
        // Set before the click, because the question is asked and answered while Click() runs.
        AnswerBox(c.answer);
        m_pTab->GetAbandonButton(0)->Click();
        // Comparing the whole list also proves that the question was asked exactly once.
        EXPECT_EQ(m_Boxes, std::vector<std::u16string>{question});
        std::vector<std::vector<uint32_t>> sent;
        for (const auto& request : Requests())
            sent.push_back(request.words);
        EXPECT_EQ(sent, c.sent);
    }
    m_Boxes.clear();
    ClearSent();
    // The handler is called directly, as the abandon button of a row without a spell is hidden and
    // cannot be reached by a click.
    m_pTab->OnAbandonClick(2);
    EXPECT_TRUE(m_Boxes.empty());
    EXPECT_TRUE(Requests().empty());
}

TEST_F(PanelPropertyTrumpTest, CultivationFollowsTheServerAndCountsDown)
{
    m_pDialog->ShowTab(DlgProperty::TAB_TRUMP);
    EXPECT_EQ(m_pTab->GetCultivateButton()->GetCaption(), u"Cultivate");
    // The first click asks for state 0, to begin; the later one, made while cultivating, asks for
    // state 1, to stop. Both requests are checked together below.
    m_pTab->GetCultivateButton()->Click();
    // The caption waits for the server.
    EXPECT_EQ(m_pTab->GetCultivateButton()->GetCaption(), u"Cultivate");
    Nazarite(0);
    EXPECT_EQ(m_pTab->GetCultivateButton()->GetCaption(), u"Stop cultivating");
    m_pTab->GetCultivateButton()->Click();
    EXPECT_EQ(CultivateRequests(), (std::vector<uint32_t>{0, 1}));

    // The remaining time comes with the character data, so the record is changed first and the
    // notice sent after it.
    Player().nTalismanSeconds = 100;
    Notify(INLMSG_CHAR_DATA);
    EXPECT_EQ(m_pTab->GetRemainingSeconds(), 100);
    // The accumulator is static and keeps its fraction from one test to the next. From zero, two
    // frames of 600 make 1200, enough for one second but not for two, hence 100 becomes 99.
    PanelPropertyTrump::s_fAccumulator = 0.0f;
    m_pBed->Frame(600);
    m_pBed->Frame(600);
    EXPECT_EQ(m_pTab->GetRemainingSeconds(), 99);

    // Any other state stops the countdown and keeps the caption.
    Nazarite(7);
    EXPECT_EQ(m_pTab->GetCultivateButton()->GetCaption(), u"Stop cultivating");
    // Two frames of 1500 would take whole seconds off a running countdown, so an unchanged 99
    // shows that it has stopped.
    m_pBed->Frame(1500);
    m_pBed->Frame(1500);
    EXPECT_EQ(m_pTab->GetRemainingSeconds(), 99);
    // Leaves no fraction behind for the tests that follow.
    PanelPropertyTrump::s_fAccumulator = 0.0f;
}

// The tab's slot shows the worn talisman (the equipment tab's object); a
// right click takes it off into the first free bag position.
TEST_F(PanelPropertyTrumpTest, RightClickTakesTheTalismanOff)
{
    Wear(11, "bell");
    // Bag position 0 is taken and position 1 is present but empty, so the talisman has somewhere
    // to go. The check below covers the kind of request and that there is just one, not its target
    // position.
    m_TabsItems.Put(2, 0, 500, "other");
    m_TabsItems.Put(2, 1, 0, "");
    ContainerUpdate();
    m_pDialog->ShowTab(DlgProperty::TAB_TRUMP);
    m_pBed->Frame();
    ASSERT_NE(m_pTab->GetTrumpSlot()->GetObject(), nullptr);
    EXPECT_EQ(m_pTab->GetTrumpSlot()->GetObject()->GetID(), 500);
    // Read after a frame has been run with the tab showing. The offset of 4 puts the click inside
    // the slot rather than on its corner.
    const HUD_POSITION at = m_pTab->GetTrumpSlot()->GetScreenPos();
    m_pBed->RightClick(at.x + 4, at.y + 4);
    EXPECT_EQ(RequestIds(), (std::vector<uint32_t>{uint32_t(INLMSG_C2D_ITEMMOVE)}));
}

TEST_F(PanelPropertyTrumpTest, AShortNoticeChangesNothing)
{
    Wear(11, "bell");
    ContainerUpdate();
    // Sent without its state byte. The state must keep its initial 1 and not be taken as 0, which
    // would start cultivation.
    Notify(INLMSG_NAZARITE_STATE);
    EXPECT_EQ(m_pTab->GetCultivateState(), 1);
    // Carries the position but not the eight-bit state behind it, so bit 4 of the spell object's
    // state must stay clear.
    Notify(INLMSG_TRUMP_STATE, [](IMessageWriter& m) { m.WriteBits(11, 32); });
    EXPECT_EQ(m_pTab->GetCultivateState(), 1);
    EXPECT_EQ(m_pTab->GetSpellSlot(0)->GetObjectState() & 4, 0);
    // A full notice marks the active spell as not usable.
    Notify(INLMSG_TRUMP_STATE, [](IMessageWriter& m) {
        // The complete form: position 11 in 32 bits, then the state 0 in eight. With it bit 4 is
        // set on the spell object.
        m.WriteBits(11, 32);
        m.WriteBits(0, 8);
    });
    EXPECT_NE(m_pTab->GetSpellSlot(0)->GetObjectState() & 4, 0);
}

// --- Noble tab ----------------------------------------------------------------

class PnlPropNobleTest : public PropertyTabsTest {
protected:
    void Records() override
    {
        // Level 1: privilege 1 kept in later rows (2), privilege 2 only in
        // its own row (1); level 2 the same with privilege 3.
        NobleTemplate& one = m_TabsData.AddNoble(1, 100, 0, "Baron");
        one.nPrvlgInhrtType1 = 2;
        one.nPrvlgType1 = 1;
        one.nPrvlgInhrtType2 = 1;
        one.nPrvlgType2 = 2;
        // Needs 300 experience for the next level and loses 10 a day; the experience test works
        // out its figures from these and from the 100 of level 1.
        NobleTemplate& two = m_TabsData.AddNoble(2, 300, 10, "Count");
        two.nPrvlgInhrtType1 = 2;
        two.nPrvlgType1 = 1;
        two.nPrvlgInhrtType2 = 1;
        two.nPrvlgType2 = 3;
        // A next-level requirement of 0 marks the highest level.
        m_TabsData.AddNoble(3, 0, 0, "Duke");
        // Six actions of type 4 with ids 900 to 905 and privileges 0 to 5, so slot index,
        // privilege and the last digit of the id agree. The action 950 below has type 1 and must
        // not get a slot.
        for (uint32_t i = 0; i < 6; ++i)
            m_TabsData.AddAction(900 + i, 4, i);
        m_TabsData.AddAction(950, 1, 7);
    }
    void SetUp() override
    {
        PropertyTabsTest::SetUp();
        m_pTab = static_cast<PnlPropNoble*>(m_pDialog->GetTabPanel(DlgProperty::TAB_NOBLE));
        ASSERT_EQ(m_pTab, g_pPnlPropNoble);
    }
    // The tab reads level and experience from the character record when the notice arrives, so
    // both are set before it is sent.
    void Noble(uint32_t level, float experience)
    {
        Player().nNobleLevel = level;
        Player().fNobleExperience = experience;
        Notify(INLMSG_CHAR_DATA);
    }
    // Lists the enabled pictures row by row as (row, column) pairs. Rows count from 1 like the
    // noble levels, columns from 0, and the fixed order lets the result be compared with a plain
    // list.
    std::vector<std::pair<int32_t, int32_t>> LitPictures() const
    {
        std::vector<std::pair<int32_t, int32_t>> lit;
        for (int32_t row = 1; row <= PnlPropNoble::kRows; ++row)
            for (int32_t column = 0; column < PnlPropNoble::kPrivilegesPerRow; ++column)
                if (m_pTab->GetPicture(row, column)->IsEnable())
                    lit.emplace_back(row, column);
        return lit;
    }
    std::vector<int32_t> EnabledRowLabels() const
    {
        std::vector<int32_t> rows;
        for (int32_t row = 1; row <= PnlPropNoble::kRows; ++row)
            if (m_pTab->GetRowLabel(row)->IsEnable())
                rows.push_back(row);
        return rows;
    }

    PnlPropNoble* m_pTab = nullptr;
};

TEST_F(PnlPropNobleTest, EveryControlIsNeeded)
{
    // The row pictures and frames are loaded through one array, so their failures are logged under
    // the same expression, whichever control is missing. The place holder has a member of its own
    // and is logged by that name.
    ExpectTabFails("DlgProperty_PanelVip.xml", "DlgProperty_PanelVip_PicVip4_3",
                   "Load Control Failed pWndArray[nCtrlIdx], File PnlPropNoble, Line ");
    ExpectTabFails("DlgProperty_PanelVip.xml", "DlgProperty_PanelVip_Frm8",
                   "Load Control Failed pWndArray[nCtrlIdx], File PnlPropNoble, Line ");
    ExpectTabFails("DlgProperty_PanelVip.xml", "DlgProperty_PanelVip_BnkPlaceHolder",
                   "Load Control Failed m_pBnkPlaceHolder, File PnlPropNoble, Line ");
}

TEST_F(PnlPropNobleTest, RowsLightByInheritTypeAndNothingOutsideOneToEight)
{
    // At level 2 the first column of row 1 is lit because its privilege is kept, while the second
    // column is dark because it counts in its own row alone. Row 2 is the current row and lights
    // both.
    Noble(2, 150.0f);
    EXPECT_EQ(EnabledRowLabels(), std::vector<int32_t>{2});
    // Inherit type 2 lights every row up to the level, type 1 only the
    // current row.
    EXPECT_EQ(LitPictures(), (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 0}, {2, 1}}));
    EXPECT_EQ(m_pTab->GetTitleLabel()->GetCaption(), u"Count");

    // Going back down must also switch off the pictures of row 2 that the call before had lit.
    Noble(1, 50.0f);
    EXPECT_EQ(LitPictures(), (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {1, 1}}));

    // The values just outside the rows 1 to 8. Coming after a valid level, they also show that the
    // earlier lights are put out.
    for (uint32_t level : {0u, 9u}) {
        SCOPED_TRACE(level);
        Noble(level, 0.0f);
        EXPECT_TRUE(EnabledRowLabels().empty());
        EXPECT_TRUE(LitPictures().empty());
    }
}

TEST_F(PnlPropNobleTest, ExperienceWithinTheLevelAndAtTheTop)
{
    // The fraction is dropped, leaving 150. Level 2 starts at the 100 that level 1 required, so
    // the bar shows 150 - 100 = 50 of 300 - 100 = 200. At 10 a day those 50 last 5 days, and 300 -
    // 150 = 150 are still needed.
    Noble(2, 150.9f);
    EXPECT_EQ(m_pTab->GetBar()->GetCaption(), u"50/200");
    int32_t low = -1;
    int32_t high = -1;
    m_pTab->GetBar()->GetProgressRange(low, high);
    EXPECT_EQ(high, 200);
    EXPECT_EQ(m_pTab->GetBar()->GetProgress(), 50);
    EXPECT_EQ(m_pTab->GetPersistDayLabel()->GetCaption(), u"Lasts 5 days");
    EXPECT_EQ(m_pTab->GetNextLevelLabel()->GetCaption(), u"Next level needs 150");

    // Level 3 has no next requirement, so the bar is full at 100 with a fixed text, and the
    // experience of 400 appears in none of the figures.
    Noble(3, 400.0f);
    EXPECT_EQ(m_pTab->GetBar()->GetCaption(), u"Highest level");
    EXPECT_EQ(m_pTab->GetBar()->GetProgress(), 100);
    EXPECT_EQ(m_pTab->GetPersistDayLabel()->GetCaption(), u"Lasts while kept up");
    EXPECT_EQ(m_pTab->GetNextLevelLabel()->GetCaption(), u"Next level needs 0");
}

// The server's experience float at the ends of its range (not a number,
// the infinities): the level's figures are worked out wide.
TEST_F(PnlPropNobleTest, ExperienceOfAnyFloatValue)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Not a number counts as 0: 0 - 100 = -100 and 300 - 0 = 300. Plus infinity becomes
    // 2147483647, giving 2147483547 and -2147483347. Minus infinity becomes -2147483648; both
    // differences then leave the 32-bit range and are held at its ends, which needs wider
    // arithmetic in between.
    const struct {
        float experience;
        const char16_t* bar;
        const char16_t* next;
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), u"-100/200", u"Next level needs 300"},
        {kInf, u"2147483547/200", u"Next level needs -2147483347"},
        {-kInf, u"-2147483648/200", u"Next level needs 2147483647"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.experience);
        Noble(2, c.experience);
        EXPECT_EQ(m_pTab->GetBar()->GetCaption(), c.bar);
        EXPECT_EQ(m_pTab->GetNextLevelLabel()->GetCaption(), c.next);
    }
}

TEST_F(PnlPropNobleTest, PrivilegeGridRowsAndUse)
{
    // Six noble actions (the seventh is another kind), four to a row: the
    // fifth starts the second row.
    const std::vector<CHUDSlot*>& slots = m_pTab->GetPrivilegeSlots();
    // An ASSERT, because the slots are indexed up to 4 below.
    ASSERT_EQ(slots.size(), 6u);
    const HUD_RECT first = slots[0]->GetRect();
    // Slots lie 5 apart. The fourth is three slot widths and three gaps to the right of the first,
    // still in the same line.
    EXPECT_EQ(slots[3]->GetRect().x, first.x + 3 * (first.width + 5));
    EXPECT_EQ(slots[3]->GetRect().y, first.y);
    EXPECT_EQ(slots[4]->GetRect().x, first.x);
    EXPECT_EQ(slots[4]->GetRect().y, first.y + first.height + 5);
    EXPECT_EQ(slots[4]->GetWindowName(), "NobleSlot04");
    EXPECT_EQ(slots[4]->GetSlotKind(), 16);
    // Objects are found by action id, so 904 gives the fifth slot. Action 950 exists in the data
    // but has no slot, hence null.
    EXPECT_EQ(m_pTab->FindPrivilegeObject(904), slots[4]->GetObject());
    EXPECT_EQ(m_pTab->FindPrivilegeObject(950), nullptr);

    // At level 1 privileges 1 and 2 are usable, 3 is not.
    Noble(1, 0.0f);
    // Bit 16 of the object state marks a privilege that cannot be used, and the slot's active flag
    // has to agree with it. Slot 1 holds privilege 1 and slot 3 holds privilege 3, which first
    // comes with level 2.
    EXPECT_EQ(slots[1]->GetObjectState() & 16, 0);
    EXPECT_TRUE(slots[1]->IsActive());
    EXPECT_EQ(slots[3]->GetObjectState() & 16, 16);
    EXPECT_FALSE(slots[3]->IsActive());

    m_pDialog->ShowTab(DlgProperty::TAB_NOBLE);
    m_pBed->Frame();
    // Drops anything sent while the tab was being shown, so that the click accounts for the one
    // request expected.
    ClearSent();
    const HUD_POSITION at = slots[1]->GetScreenPos();
    m_pBed->RightClick(at.x + 4, at.y + 4);
    std::vector<Request> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The last word is 1, the action's privilege, and not its id 901.
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, INLMSG_NOBLE_PRIVILEGE_USE, 1}));
}

TEST_F(PnlPropNobleTest, LevelUpAnimatesTheNewRowAndTheNewPrivileges)
{
    // The record is brought to level 2 first; the notice after it names the old level 1 and the
    // new level 2.
    Noble(2, 120.0f);
    Notify(INLMSG_NOBLE_LEVEL_UP, [](IMessageWriter& m) {
        m.WriteBits(1, 32);
        m.WriteBits(2, 32);
    });
    const std::vector<CHUDSlot*>& slots = m_pTab->GetPrivilegeSlots();
    // A window without a sprite counts as not animated, so the check works on slots and frames
    // that never had one.
    auto shown = [](CHUDWindow* window) { return window->GetSprite() && window->GetSprite()->IsVisible(); };
    EXPECT_TRUE(shown(slots[3]));  // privilege 3 came with level 2
    EXPECT_FALSE(shown(slots[1])); // privilege 1 was there already
    EXPECT_FALSE(shown(slots[2])); // privilege 2 went with level 1's row
    EXPECT_TRUE(shown(m_pTab->GetRowFrame(2)));
    EXPECT_FALSE(shown(m_pTab->GetRowFrame(1)));

    // Hiding the window stops the animations.
    m_pDialog->ShowTab(DlgProperty::TAB_NOBLE);
    // The tab is shown first so that hiding the window is a real change from visible to hidden.
    m_pDialog->Show(false);
    EXPECT_FALSE(shown(slots[3]));
    EXPECT_FALSE(shown(m_pTab->GetRowFrame(2)));
}

// --- Honour tab ---------------------------------------------------------------

using PanelPropertyHonorTest = PropertyTabsTest;

TEST_F(PanelPropertyHonorTest, GloryFiguresFillTheLabelsAndAMissingLabelFailsSilently)
{
    auto* tab = static_cast<PanelPropertyHonor*>(m_pDialog->GetTabPanel(DlgProperty::TAB_HONOR));
    ASSERT_NE(tab, nullptr);
    // Kept to prove that the notice changed the label, and that the figure was not there from
    // loading.
    const std::u16string before = tab->GetFigureLabel(0)->GetCaption();
    // The values differ from one another, so two swapped labels would be noticed. The ninth is 0
    // on purpose: it must still show as "Rank 0" and not as an empty label.
    m_TabsHonor.m_Glory = GloryBlock{1, 2, 3, 4, 5, 6, 7, 8, 0, 10, 11};
    // The notice carries no figures; the tab takes them from the honour data that g_pHonorSpec
    // points to.
    Notify(INLMSG_NOTIFY_CHAR_GLORY);
    EXPECT_NE(tab->GetFigureLabel(0)->GetCaption(), before);
    const char16_t* expected[] = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"Rank 0", u"10", u"11"};
    for (int32_t i = 0; i < PanelPropertyHonor::kFigureCount; ++i)
        EXPECT_EQ(tab->GetFigureLabel(i)->GetCaption(), expected[i]) << i;

    ExpectTabFails("DlgProperty_PnlHonor.xml", "DlgProperty_PnlHonor_LblThhisWeekHonor", nullptr);
    // Works because the helper clears the console before its load and not after it, so these are
    // the lines of the load that just failed.
    EXPECT_FALSE(ConsoleHas("Load Control Failed"));
    ExpectTabFails("DlgProperty_PnlHonor.xml", "DlgProperty_PnlHonor_Pic", nullptr);
}

// --- Renown tab ---------------------------------------------------------------

class PanelPropertyReputationTest : public PropertyTabsTest {
protected:
    void Records() override
    {
        // Out of order on purpose: groups by type, renowns by position.
        m_TabsData.AddRenown(31, 3, 1, "Harbour", {100, 200, 400, 800, 1600, 3200, 6400, 12800});
        m_TabsData.AddRenown(12, 1, 2, "Mountain", {100, 200, 400, 800, 1600, 3200, 6400, 12800});
        m_TabsData.AddRenown(11, 1, 1, "River", {100, 200, 400, 800, 1600, 3200, 6400, 12800});
        // Shares group 1 and position 1 with renown 11 but comes later, so it must be left out of
        // the tree. Its small limits differ from those of the others.
        m_TabsData.AddRenown(13, 1, 1, "Second river", {1, 2, 3, 4, 5, 6, 7, 8});
    }
    void SetUp() override
    {
        PropertyTabsTest::SetUp();
        m_pTab = static_cast<PanelPropertyReputation*>(m_pDialog->GetTabPanel(DlgProperty::TAB_REPUTATION));
        ASSERT_EQ(m_pTab, g_pPanelPropertyReputation);
    }
    // Finds a line by its visible title and gives null when there is none. The pointer leads into
    // the tab's own list of lines and is good only as long as that list is unchanged.
    const PanelPropertyReputation::Line* Find(const char16_t* title) const
    {
        for (const auto& line : m_pTab->GetLines())
            if (line.pLine->GetLabel()->GetCaption() == title)
                return &line;
        return nullptr;
    }

    PanelPropertyReputation* m_pTab = nullptr;
};

TEST_F(PanelPropertyReputationTest, TheTreeIsOrderedByGroupAndPosition)
{
    CHUDTreeView* tree = m_pTab->GetTree();
    // Types 1 and 3 make two groups, with no empty one for the unused type 2. Group 1 holds two
    // renowns although three records name it.
    ASSERT_EQ(tree->GetItemCount(), 2);
    EXPECT_EQ(tree->GetChildCount(tree->GetItem(0)), 2);
    EXPECT_EQ(tree->GetChildCount(tree->GetItem(1)), 1);
    std::vector<uint32_t> order;
    for (const auto& line : m_pTab->GetLines())
        order.push_back(line.pRenown->nRenownId);
    // The second record at group 1, position 1 does not replace the first.
    EXPECT_EQ(order, (std::vector<uint32_t>{11, 12, 31}));

    ExpectTabFails("DlgProperty_PanelReputation.xml", "DlgProperty_PanelReputation_Pbr",
                   "Load Control Failed m_pPrgbarBlank, File PanelPropertyReputation, Line ");
}

TEST_F(PanelPropertyReputationTest, BarsShowTheValueWithinItsLevel)
{
    // Both have the limits 100, 200, 400 and so on. River's 100 lies exactly on the first limit;
    // Mountain's 300 lies between the second and the third. Harbour gets no entry.
    m_TabsRenown.m_Entries[11] = RenownEntry{11, 100};
    m_TabsRenown.m_Entries[12] = RenownEntry{12, 300};
    // Opening the groups waits for the first renown notice, which does it once and clears the
    // flag.
    EXPECT_TRUE(m_pTab->IsExpandPending());
    Notify(INLMSG_CHAR_RENOWN);
    EXPECT_FALSE(m_pTab->IsExpandPending());
    EXPECT_TRUE(m_pTab->GetTree()->IsExpanded(m_pTab->GetTree()->GetItem(0)));

    // A value at a limit belongs to the lower level.
    CHUDProgressBar* river = Find(u"River")->pLine->GetBar();
    EXPECT_EQ(river->GetCaption(), u"Stranger");
    // The value on the limit fills the lower level's bar instead of starting the next level at 0.
    EXPECT_EQ(river->GetProgress(), 100);
    CHUDProgressBar* mountain = Find(u"Mountain")->pLine->GetBar();
    EXPECT_EQ(mountain->GetCaption(), u"Trusted");
    int32_t low = -1;
    int32_t high = -1;
    mountain->GetProgressRange(low, high);
    // Mountain's level runs from 200 to 400, so the bar's range is 400 - 200 = 200 and its
    // progress 300 - 200 = 100.
    EXPECT_EQ(high, 200);
    EXPECT_EQ(mountain->GetProgress(), 100);
    // No entry: nothing shown.
    EXPECT_EQ(Find(u"Harbour")->pLine->GetBar()->GetCaption(), u"");

    // Pointing shows the numbers, leaving the level name again.
    Find(u"Mountain")->pLine->RaisePlainEvent(110);
    EXPECT_EQ(mountain->GetCaption(), u"100/200");
    Find(u"Mountain")->pLine->RaisePlainEvent(111);
    EXPECT_EQ(mountain->GetCaption(), u"Trusted");

    // Logout sets the flag again, so the groups open anew with the next character's first renown
    // notice.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(m_pTab->IsExpandPending());
}

} // namespace
