// The partner window's inherence tab and its innate tree on their layouts:
// the tree's grid, arrows, levels and upgrade buttons, the drag of a talent
// into an innate slot, the slot groups and their open marks, the talent
// slot numbers, and the equip button's list of changes.
#include "WorldWindowTestSupport.h"
#include "GuideTestSupport.h"

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include <DataRecords.h>

#include "BuffSpec.h"
#include "DAOPartner.h"
#include "GuiTestSupport.h"
#include "HUDArrow.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDProgressBar.h"
#include "HUDScrollBar.h"
#include "HUDSlot.h"
#include "PnlFellowInherence.h"
#include "PnlFellowInnateTree.h"
#include "SlotObject.h"
#include "SpecPointers.h"

namespace {

using worldtest::WorldWindowTest;

// Drives the inherence panel and its innate tree through real layouts, with in-memory tables for
// talents, partners, worn items and buffs behind the global pointers. A case fills those tables
// first and then sends a notification, on which the panel and tree read them again; changing a
// table alone shows nothing. Results are read from the controls, from the requests and system
// messages caught by the bed, and from the equip lists that the partner fake records.
constexpr uint32_t kFellowTestPlayer = 7;
constexpr uint32_t kFellowTestPartnerItem = 900;
constexpr const char* kFellowTestKey = "PARTNER-KEY-1";

// Answers the template lookups from maps that a case fills itself. An id or level that was not
// added gives nullptr, which is how a talent at its last level comes to have no next record.
class CFellowTestData final : public guitest::CFakeGuiData {
public:
    std::map<uint32_t, TalentTemplate> m_Talents;
    std::map<std::pair<uint32_t, int32_t>, TalentLevelTemplate> m_Levels;
    std::map<uint32_t, PartnerTemplate> m_Partners;
    std::map<std::pair<int32_t, uint32_t>, PartnerOpenSlotTemplate> m_OpenSlots;
    // Filled during the const lookup of a message, hence mutable.
    mutable std::map<uint32_t, Error> m_Errors;
    // Holds pointers into m_Talents. Map nodes stay where they are when others are inserted, so
    // earlier pointers remain valid as talents are added.
    TalentTemplateTable::Index m_Index;

    const TalentTemplateTable::Index& GetTalentTemplateIndex() const override { return m_Index; }
    const TalentTemplate* GetTalentTemplate(uint32_t id) const override
    {
        auto it = m_Talents.find(id);
        return it == m_Talents.end() ? nullptr : &it->second;
    }
    const TalentLevelTemplate* GetTalentLevel(uint32_t talent, int32_t level) const override
    {
        auto it = m_Levels.find({talent, level});
        return it == m_Levels.end() ? nullptr : &it->second;
    }
    const PartnerTemplate* GetPartnerTemplate(uint32_t id) const override
    {
        auto it = m_Partners.find(id);
        return it == m_Partners.end() ? nullptr : &it->second;
    }
    const PartnerOpenSlotTemplate* GetPartnerOpenSlot(int32_t type, uint32_t slot) const override
    {
        auto it = m_OpenSlots.find({type, slot});
        return it == m_OpenSlots.end() ? nullptr : &it->second;
    }
    // Every system message is a record whose colour is its own id.
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        return worldtest::MessageRecord(m_Errors, id);
    }

    // A talent with levels 1 to upper; level n needs character level n.
    TalentTemplate& AddTalent(uint32_t id, int32_t race, int32_t layer, int32_t pos, int32_t type = 0,
                              int32_t upper = 3, int32_t prev = -1)
    {
        // Adding an id again resets its record in place, so the pointer in the index still holds.
        TalentTemplate& talent = m_Talents[id] = guitest::Zeroed<TalentTemplate>();
        talent.nTalentId = id;
        talent.iRaceId = race;
        talent.iLayer = layer;
        talent.iPos = pos;
        talent.iTalentType = type;
        talent.iLevelUpper = upper;
        talent.iIcon = 10000;
        std::snprintf(talent.szName, sizeof(talent.szName), "T%u", id);
        // With upper 3 this writes the records {id, 1}, {id, 2} and {id, 3}. There is no {id, 4},
        // so level 3 is the end of the talent.
        for (int32_t level = 1; level <= upper; ++level) {
            TalentLevelTemplate& record = m_Levels[{id, level}] = guitest::Zeroed<TalentLevelTemplate>();
            record.nTalentId = id;
            record.iTalentLevel = level;
            record.iReqCharLevel = level;
            // The same prerequisite goes into the record of each level; -1 means that the talent
            // needs no other.
            record.nPrevId = prev;
        }
        m_Index[id] = &talent;
        return talent;
    }
};

// Stands in for the partner store with lists that a case edits directly. Pointers from FindTalent
// lead into the vector, so they hold only until Learn adds a record or the list is cleared.
class CFellowTestPartners final : public CDAOPartner {
public:
    std::vector<TalentRecord> m_Talents;
    std::map<std::string, PartnerRecord> m_Partners;
    // One entry for each non-empty request, so its size tells how many commits got through.
    std::vector<std::vector<TalentEquipEntry>> m_Equipped;
    const std::vector<TalentRecord>& GetTalentList() override { return m_Talents; }
    const TalentRecord* FindTalent(uint32_t id) override
    {
        // Returns the first record with the id and does not look at the owner, so the order of the
        // Learn calls matters when two characters have the same talent.
        for (const TalentRecord& record : m_Talents)
            if (record.nTalentId == id)
                return &record;
        return nullptr;
    }
    const PartnerRecord* GetPartnerByItemGuid(const char* key) override
    {
        // A null key is looked up as an empty one, since a std::string cannot be built from
        // nullptr.
        auto it = m_Partners.find(key ? key : "");
        return it == m_Partners.end() ? nullptr : &it->second;
    }
    // Records the list as the spec gets it (it sends nothing for an empty one).
    void RequestEquipTalents(const std::vector<TalentEquipEntry>& talents) override
    {
        if (!talents.empty())
            m_Equipped.push_back(talents);
    }
};

// Reports a state as present when it is in the list. The order of the list has no effect on the
// answer, so which state wins is decided by the panel's own order of questions.
class CFellowTestBuffs final : public CBuffSpec {
public:
    std::vector<uint32_t> m_States;
    int32_t HasBuffState(uint32_t state) override
    {
        for (uint32_t s : m_States)
            if (s == state)
                return 1;
        return 0;
    }
};

class CFellowTestDialog final : public CHUDDialog {
public:
    CFellowTestDialog() : CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 800, 600)) {}
};

class PnlFellowInherenceTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        // The base comes first, so that the pointers set below are the ones in force when the
        // panel is loaded.
        WorldWindowTest::SetUp();
        // The layouts must be in the bed before Load: the panel's layout brings in the tree's, and
        // loading fails if a control of either is missing.
        for (const char* layout : {"DlgFellow_Inherence.xml", "DlgFellow_InnateTree.xml",
                                   "DlgFellow_InnateTree_Node.xml", "DlgRichMessageBox.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player = logintest::MakeChar(kFellowTestPlayer, "Me", 1, 30);
        m_Objects.m_Player.SetWordAt(20, 1); // race
        g_pDataTemplate = &m_FellowData;
        g_pDaoFellow = &m_Partners;
        g_pItemDAO = &m_Items;
        g_pBuffSpec = &m_Buffs;
        m_pDialog = new CFellowTestDialog();
        GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(m_pDialog);
        m_pPanel = Load("DlgFellow_Inherence.xml");
        ASSERT_NE(m_pPanel, nullptr);
        m_pTree = m_pPanel->GetTree();
        ASSERT_NE(m_pTree, nullptr);
        // The tree is also reached through a global pointer, which must name the tree of the panel
        // just loaded.
        ASSERT_EQ(g_pPnlFellowInnateTree, m_pTree);
        // Drops whatever the setup itself caused, so that a case can count its requests from zero.
        ClearSent();
    }
    void TearDown() override
    {
        // These pointers lead to members of the fixture, which are destroyed after TearDown, so
        // they are cleared while their targets still exist.
        g_pDaoFellow = nullptr;
        g_pItemDAO = nullptr;
        g_pBuffSpec = nullptr;
        WorldWindowTest::TearDown();
    }
    PnlFellowInherence* Load(const char* layout)
    {
        auto* panel = new PnlFellowInherence(m_pDialog);
        if (!GetFactoryMgr()->LoadPanelLayout(panel, layout)) {
            // A panel whose layout failed is already a child of the dialog, so it is removed there
            // before null is reported to the caller.
            m_pDialog->DeleteChild(panel);
            return nullptr;
        }
        return panel;
    }
    void Learn(uint32_t talent, uint32_t level, uint32_t slot = 0, uint32_t group = 0,
               uint32_t owner = kFellowTestPlayer)
    {
        // Appends without replacing an older record of the same talent and without telling the
        // tree. A case that changes a level clears the list first, and each one sends a
        // notification afterwards.
        m_Partners.m_Talents.push_back(TalentRecord{owner, talent, level, slot, group});
    }
    // The carried partner: template maximums (a, b, c), opened (a, b, c).
    void Carry(int32_t maxA, int32_t maxB, int32_t maxC, uint32_t openA, uint32_t openB, uint32_t openC)
    {
        PartnerTemplate& partner = m_FellowData.m_Partners[kFellowTestPartnerItem] =
            guitest::Zeroed<PartnerTemplate>();
        partner.nPartnerId = kFellowTestPartnerItem;
        partner.typeAEquipSlotsMax = maxA;
        partner.typeBEquipSlotsMax = maxB;
        partner.typeCEquipSlotsMax = maxC;
        partner.nBGPicId = 10000;
        PartnerRecord record;
        record.nOwner = kFellowTestPlayer;
        record.nItemTemplate = kFellowTestPartnerItem;
        record.nSlotsA = openA;
        record.nSlotsB = openB;
        record.nSlotsC = openC;
        // The record is stored under the same key that the worn item carries below; that key leads
        // from the item to its opened slots.
        m_Partners.m_Partners[kFellowTestKey] = record;
        m_FellowData.AddItem(kFellowTestPartnerItem, "Pup", 47);
        std::vector<ItemImage>& worn = m_Items.m_Containers[1];
        // Makes room for place 14, where the partner is put.
        worn.resize(20);
        worn[14] = guitest::MakeItem(kFellowTestPartnerItem, 1, 0, kFellowTestKey, 1, 14);
        m_Items.m_Containers[2].resize(10);
        // Names the container and the place that changed, 1 and 14, as two 32-bit values. They
        // must match the place filled above for the panel to take up the partner.
        Notify(INLMSG_ITEM_INSTANCE_UPDATE, [](IMessageWriter& w) {
            w.WriteBits(1, 32);
            w.WriteBits(14, 32);
        });
    }
    // Drags the node slot's object onto the target as the window manager does.
    void Drag(CHUDSlot* source, CHUDSlot* target, bool* accepted = nullptr)
    {
        CSlotDragData payload;
        CHUDDragMessage drag(source, &payload);
        // The result tells only whether the target agrees to take the drop. The drop itself can
        // still be refused, as with a talent of the wrong type, so cases check the slot's object
        // as well.
        const int ok = drag.CanDrop(target);
        if (accepted)
            *accepted = ok != 0;
        if (ok)
            drag.Drop(target);
    }

    CFellowTestData m_FellowData;
    CFellowTestPartners m_Partners;
    guitest::CFakeItemDAO m_Items;
    CFellowTestBuffs m_Buffs;
    CHUDDialog* m_pDialog = nullptr;
    PnlFellowInherence* m_pPanel = nullptr;
    PnlFellowInnateTree* m_pTree = nullptr;
};

TEST_F(PnlFellowInherenceTest, EveryControlIsBound)
{
    // Each pass leaves one control out of the panel's layout, and loading must then fail as a
    // whole instead of giving a panel with an unbound control.
    for (const char* control : {"DlgFellow_Inherence_BtnOpenSlot2", "DlgFellow_Inherence_PicBG",
                                "DlgFellow_Inherence_Slot_Fellow", "DlgFellow_Inherence_EquipBtn",
                                "DlgFellow_Inherence_LblExercise", "DlgFellow_Inherence_Frm1",
                                "DlgFellow_Inherence_Slot_026"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgFellow_Inherence.xml", control));
        EXPECT_EQ(Load("Broken.xml"), nullptr);
    }
    for (const char* control : {"DlgFellow_InnateTree_Bnk3", "DlgFellow_InnateTree_BGPic"}) {
        SCOPED_TRACE(control);
        // The panel asks for the tree's layout by its fixed name, so the broken copy has to take
        // the place of the real one and is replaced again after the check.
        m_pBed->WriteFile("HUD/DlgFellow_InnateTree.xml", LayoutWithout("DlgFellow_InnateTree.xml", control));
        EXPECT_EQ(Load("DlgFellow_Inherence.xml"), nullptr);
        m_pBed->WriteFile("HUD/DlgFellow_InnateTree.xml", logintest::ReadSourceFile("DlgFellow_InnateTree.xml"));
    }
}

TEST_F(PnlFellowInherenceTest, TheTreeLaysOutThePlayersRaceAndLinksPrerequisites)
{
    // The arguments are id, race, layer and place in the layer, then type, last level and
    // prerequisite. The player's race is 1.
    m_FellowData.AddTalent(1, 1, 0, 0);
    m_FellowData.AddTalent(2, 1, 1, 2, 0, 3, 1); // needs talent 1
    m_FellowData.AddTalent(3, 2, 0, 1);          // another race
    m_FellowData.AddTalent(4, 1, 2, 1, 0, 3, 3); // needs a talent of another race
    m_FellowData.AddTalent(5, 1, 0, 3, 0, 3, -1);
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    // Five talents were added, but talent 3 belongs to race 2 and gets no node.
    ASSERT_EQ(m_pTree->GetNodes().size(), 4u);
    EXPECT_EQ(m_pTree->FindNode(3), nullptr);
    // Origin (10, 10), column step 60, row step 60.
    EXPECT_EQ(m_pTree->FindNode(2)->GetPos().x, 130);
    // Talent 2 is in layer 1 at place 2, so x is 10 + 2 * 60 = 130 and y is 10 + 1 * 60 = 70.
    EXPECT_EQ(m_pTree->FindNode(2)->GetPos().y, 70);
    EXPECT_EQ(m_pTree->FindNode(4)->GetPos().y, 130);
    // Only talent 2 gets an arrow, from talent 1. Talent 4 names talent 3, which has no node here,
    // so it stays without an arrow and without a previous node.
    ASSERT_EQ(m_pTree->GetArrows().size(), 1u);
    EXPECT_EQ(m_pTree->FindNode(2)->GetPrevious(), m_pTree->FindNode(1));
    EXPECT_EQ(m_pTree->FindNode(1)->GetNext(), m_pTree->FindNode(2));
    EXPECT_EQ(m_pTree->FindNode(4)->GetPrevious(), nullptr);
    // The lowest node (y 130, height 40) gives the content height.
    EXPECT_EQ(m_pTree->GetContentHeight(), 130 + 40 + 4);
    // Logout deletes everything.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(m_pTree->GetNodes().empty());
    EXPECT_TRUE(m_pTree->GetArrows().empty());
    EXPECT_EQ(m_pTree->GetContentHeight(), 0);
}

TEST_F(PnlFellowInherenceTest, TheUpgradeButtonNeedsAllFourRequirements)
{
    m_FellowData.AddTalent(1, 1, 0, 0);
    m_FellowData.AddTalent(2, 1, 1, 0, 0, 3, 1);
    m_FellowData.AddTalent(8, 1, 0, 1); // fills layer 0
    // Talent 2 is learned at level 1 below, so the record of level 2 is the one whose requirements
    // decide about the button.
    TalentLevelTemplate& next = m_FellowData.m_Levels[{2, 2}];
    next.iReqCharLevel = 30;
    next.iPrevLayerNo = 0;
    // Layer points are the sum of the levels learned in that layer. Talents 1 and 8 make up layer
    // 0, so levels 2 and 1 give exactly the 3 needed.
    next.iPrevLayerPoints = 3;
    next.iReqTotalPoints = 50;
    next.iPrevLevel = 2;
    // Each failing row misses one requirement by one and meets the rest. For "preceding level"
    // talent 1 drops to 1 while talent 8 rises to 2, so the layer still has 3 points; for "layer
    // points" talent 8 is left out and 2 remain.
    struct Case {
        const char* name;
        uint32_t charLevel, points, prevLevel, layerLevel;
        bool shown;
    } cases[] = {
        {"all met", 30, 50, 2, 1, true},
        {"character level", 29, 50, 2, 1, false},
        {"exercise points", 30, 49, 2, 1, false},
        {"preceding level", 30, 50, 1, 2, false},
        {"layer points", 30, 50, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Partners.m_Talents.clear();
        Learn(1, c.prevLevel);
        Learn(2, 1);
        if (c.layerLevel)
            Learn(8, c.layerLevel);
        m_Objects.m_Player.SetWordAt(34, c.charLevel);
        m_Objects.m_Player.nExercisePoints = c.points;
        // The first notification since the talents were added, so nodes, layer points and buttons
        // must all follow from it without a login.
        Notify(INLMSG_S2C_TALENT_ALLDETAIL);
        EXPECT_EQ(m_pTree->GetLayerPoints(0), int32_t(c.prevLevel + c.layerLevel));
        EXPECT_EQ(m_pTree->GetNodeButton(2)->IsVisible(), c.shown);
    }
    // At its last level a talent has no next record and no button.
    m_Partners.m_Talents.clear();
    Learn(1, 3);
    Notify(INLMSG_S2C_TALENT_ALLDETAIL);
    EXPECT_FALSE(m_pTree->GetNodeButton(1)->IsVisible());
    // The full notification names the last record's talent.
    EXPECT_EQ(m_pTree->GetLastTalent(), 1u);
}

TEST_F(PnlFellowInherenceTest, NodesShowLevelsAndTheLearnedLook)
{
    m_FellowData.AddTalent(1, 1, 0, 0, 0, 5);
    m_FellowData.AddTalent(2, 1, 0, 1, 0, 5);
    Learn(1, 2);
    // A record at level 0 counts as not learned. The next record has level 4 but another owner,
    // and must not make the talent look learned.
    Learn(2, 0);
    Learn(2, 4, 0, 0, kFellowTestPlayer + 1); // another character's
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    CSlotObject* learned = m_pTree->GetTalentSlotObject(1);
    CSlotObject* unlearned = m_pTree->GetTalentSlotObject(2);
    ASSERT_NE(learned, nullptr);
    ASSERT_NE(unlearned, nullptr);
    // The learned level and the talent's last level, 2 of 5. At level 0 the text is empty, not
    // "0/5".
    EXPECT_EQ(learned->GetCountString(), u"2/5");
    EXPECT_EQ(learned->GetState() & 0x10, 0);
    EXPECT_TRUE(m_pTree->GetNodeSlot(1)->IsActive());
    EXPECT_EQ(unlearned->GetCountString(), u"");
    // The bit 0x10 is set on the object of an unlearned talent and clear on a learned one; the
    // slot's active flag goes the opposite way.
    EXPECT_EQ(unlearned->GetState() & 0x10, 0x10);
    EXPECT_FALSE(m_pTree->GetNodeSlot(2)->IsActive());
    // The slot carries the talent type; the object shows the talent's icon.
    EXPECT_EQ(m_pTree->GetNodeSlot(1)->GetSlotKind(), 0);
    EXPECT_EQ(learned->GetIconStyleId(), 10000);
    EXPECT_EQ(m_pTree->GetTalentSlotObject(99), nullptr);
}

TEST_F(PnlFellowInherenceTest, TalentsDropOnlyIntoTheirGroup)
{
    guidetest::CGuideEventProbes guides;
    guides.Watch(1, 88, 0);
    // All slots that the template allows are opened, so a refusal below comes from the talent's
    // type and not from a closed slot.
    Carry(3, 4, 2, 3, 4, 2);
    m_FellowData.AddTalent(1, 1, 0, 0, 0);
    m_FellowData.AddTalent(2, 1, 0, 1, 1);
    Learn(1, 1);
    Learn(2, 1);
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    // Slot 0 is the first of group A and slot 9 the first of group B; talent 1 has type 0 and
    // talent 2 type 1.
    CHUDSlot* groupA = m_pPanel->GetSlot(0);
    CHUDSlot* groupB = m_pPanel->GetSlot(9);
    bool accepted = false;
    // A type-1 talent on a group A slot: refused with 17322, the slot unchanged.
    Drag(m_pTree->GetNodeSlot(2), groupA, &accepted);
    // The slot agrees to the drop and refuses the talent only when it arrives, which is why a
    // message can be shown.
    EXPECT_TRUE(accepted);
    EXPECT_EQ(groupA->GetObject(), nullptr);
    EXPECT_EQ(SystemMessageIds(), (std::vector<uint32_t>{17322}));
    // On its own group it goes in and the guide hears of it.
    Drag(m_pTree->GetNodeSlot(2), groupB, &accepted);
    // The slot holds the very object of the tree's node, not a copy.
    EXPECT_EQ(groupB->GetObject(), m_pTree->GetTalentSlotObject(2));
    EXPECT_EQ(guides.Heard(), std::vector<int32_t>{1});
    // Nothing but an inherence slot takes a talent.
    Drag(m_pTree->GetNodeSlot(1), m_pTree->GetNodeSlot(2), &accepted);
    // Here the refusal comes before the drop, unlike the wrong group above.
    EXPECT_FALSE(accepted);
    Drag(m_pTree->GetNodeSlot(1), m_pPanel->GetPartnerSlot(), &accepted);
    EXPECT_FALSE(accepted);
}

TEST_F(PnlFellowInherenceTest, AnUpgradeWithoutCostsIsSentAtOnce)
{
    guidetest::CGuideEventProbes guides;
    guides.Watch(1, 87, 1);
    // The level records made here list no consumes, so the click leads straight to the request,
    // which ends with the talent's id.
    m_FellowData.AddTalent(1, 1, 0, 0);
    Learn(1, 1);
    m_Objects.m_Player.nExercisePoints = 10;
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    CHUDButton* button = m_pTree->GetNodeButton(1);
    ASSERT_TRUE(button->IsVisible());
    EXPECT_NE(button->GetTips(), nullptr);
    button->Click();
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_C2D_TALENT_NAZARITE, 1}));
    EXPECT_EQ(guides.Heard(), std::vector<int32_t>{1});
}

TEST_F(PnlFellowInherenceTest, GroupsShowTheirSlotsAndMarks)
{
    // The maximums are 3, 4 and 2, the opened slots 1, 0 and 2.
    Carry(3, 4, 2, 1, 0, 2);
    std::vector<int32_t> visible, enabled;
    for (int32_t i = 0; i < PnlFellowInherence::kSlotCount; ++i) {
        if (m_pPanel->GetSlot(i)->IsVisible())
            visible.push_back(i);
        if (m_pPanel->GetSlot(i)->IsEnable())
            enabled.push_back(i);
    }
    // The maximum decides what is visible: three slots from 0, four from 9 and two from 21.
    EXPECT_EQ(visible, (std::vector<int32_t>{0, 1, 2, 9, 10, 11, 12, 21, 22}));
    // The opened count decides what is enabled: one slot of group A, none of B and both of C.
    EXPECT_EQ(enabled, (std::vector<int32_t>{0, 21, 22}));
    EXPECT_TRUE(m_pPanel->GetMark(0)->IsVisible());
    // The mark stands on the first closed slot of its group: slot 1 after one opened slot, and
    // slot 9 where none is open. Group C has nothing left to open, so its mark is hidden.
    EXPECT_EQ(m_pPanel->GetMarkSlot(0), 1);
    EXPECT_EQ(m_pPanel->GetMark(0)->GetPos().x, m_pPanel->GetSlot(1)->GetPos().x);
    EXPECT_TRUE(m_pPanel->GetMark(1)->IsVisible());
    EXPECT_EQ(m_pPanel->GetMarkSlot(1), 9);
    EXPECT_FALSE(m_pPanel->GetMark(2)->IsVisible());
    EXPECT_TRUE(m_pPanel->GetEquipButton()->IsEnable());
    // Without the partner everything closes again.
    m_Items.m_Containers[1][14] = ItemImage{};
    Notify(INLMSG_O2C_PARTNER_UPDATE4PACK, [](IMessageWriter& w) {
        w.WriteBits(1, 32);
        w.WriteBits(14, 32);
    });
    EXPECT_FALSE(m_pPanel->GetSlot(0)->IsVisible());
    EXPECT_FALSE(m_pPanel->GetEquipButton()->IsEnable());
    EXPECT_FALSE(m_pPanel->GetMark(0)->IsVisible());
    // A short notification changes nothing.
    Notify(INLMSG_ITEM_INSTANCE_UPDATE, [](IMessageWriter& w) { w.WriteBits(1, 32); });
}

TEST_F(PnlFellowInherenceTest, SlotNumbersRunThroughThePartnersGroups)
{
    EXPECT_EQ(m_pPanel->SlotNumberOf(10), -1); // no partner
    // No slot is opened, which shows that the numbers depend on the maximums and not on the opened
    // counts.
    Carry(5, 4, 2, 0, 0, 0);
    // A group's numbers start after the maximums of the groups before it. Slot 10 is the second of
    // group B, 5 + 1 = 6; slot 21 starts group C at 5 + 4 = 9, and slot 26 is 9 + 5 = 14, although
    // this partner allows only two slots there. Indexes outside 0 to 26 give -1.
    const struct {
        int32_t index, number;
    } cases[] = {{0, 0}, {4, 4}, {9, 5}, {10, 6}, {21, 9}, {26, 14}, {-1, -1}, {27, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(m_pPanel->SlotNumberOf(c.index), c.number);
        if (c.number >= 0) {
            // The way back needs the group as well as the number, and must arrive at the same
            // slot.
            EXPECT_EQ(m_pPanel->SlotIndexOf(PnlFellowInherence::GroupOf(c.index), c.number), c.index);
        }
    }
    EXPECT_EQ(m_pPanel->SlotIndexOf(1, -1), -1);
    EXPECT_EQ(m_pPanel->SlotIndexOf(3, 0), -1);
}

TEST_F(PnlFellowInherenceTest, CommittingSendsOnlyTheChanges)
{
    Carry(3, 4, 2, 3, 4, 2);
    m_FellowData.AddTalent(1, 1, 0, 0, 0);
    m_FellowData.AddTalent(2, 1, 0, 1, 0);
    m_FellowData.AddTalent(3, 1, 0, 2, 1);
    Learn(1, 1, 0, 0); // in slot number 0
    // This partner's numbers run from 0 to 8, so 99 leaves talent 2 outside every slot.
    Learn(2, 1, 99, 0);
    Learn(3, 1, 3, 1); // in slot number 3 (group B's first)
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    m_pPanel->Show(true);
    EXPECT_EQ(m_pPanel->GetSlot(0)->GetObject(), m_pTree->GetTalentSlotObject(1));
    EXPECT_EQ(m_pPanel->GetSlot(9)->GetObject(), m_pTree->GetTalentSlotObject(3));
    // Nothing changed: nothing sent.
    m_pPanel->GetEquipButton()->Click();
    // The fake does not record an empty list, so this holds whether the panel passes one on or
    // makes no call.
    EXPECT_TRUE(m_Partners.m_Equipped.empty());
    // Talent 2 into slot 1, slot 9 emptied.
    m_pPanel->GetSlot(1)->SetObject(m_pTree->GetTalentSlotObject(2));
    m_pPanel->GetSlot(9)->SetObject(nullptr);
    m_pPanel->GetEquipButton()->Click();
    ASSERT_EQ(m_Partners.m_Equipped.size(), 1u);
    const std::vector<TalentEquipEntry>& sent = m_Partners.m_Equipped[0];
    // Slot 0 still holds talent 1 and is left out. Slot 1 becomes group 0, number 1, and slot 9
    // becomes group 1, number 3 + 0 = 3.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].nSlotGroup, 0u);
    EXPECT_EQ(sent[0].nSlot, 1u);
    EXPECT_EQ(sent[0].nTalentId, 2u);
    EXPECT_EQ(sent[1].nSlotGroup, 1u);
    EXPECT_EQ(sent[1].nSlot, 3u);
    // Talent id 0 tells that the slot was emptied.
    EXPECT_EQ(sent[1].nTalentId, 0u);
}

TEST_F(PnlFellowInherenceTest, BlockingStatesStopTheCommitInTheirOrder)
{
    Carry(3, 4, 2, 3, 4, 2);
    m_FellowData.AddTalent(1, 1, 0, 0, 0);
    Learn(1, 1, 99, 0);
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    // Leaves one change to send, so an empty record of requests below means that the commit was
    // stopped.
    m_pPanel->GetSlot(0)->SetObject(m_pTree->GetTalentSlotObject(1));
    // Each pair has two blocking states and expects the message of the one asked first: 114 comes
    // before 10, and both 10 and 111 come before 112. The last row gives 112 its own message.
    const struct {
        std::vector<uint32_t> states;
        uint32_t message;
    } cases[] = {{{10, 114}, 17334}, {{112, 10}, 17329}, {{111, 112}, 17330}, {{112}, 17333}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ClearSent();
        m_Buffs.m_States = c.states;
        m_pPanel->CommitSlots();
        EXPECT_EQ(SystemMessageIds(), (std::vector<uint32_t>{c.message}));
        EXPECT_TRUE(m_Partners.m_Equipped.empty());
    }
    m_Buffs.m_States.clear();
    // The change outlived the blocked attempts and goes out once no state is in the way.
    m_pPanel->CommitSlots();
    EXPECT_EQ(m_Partners.m_Equipped.size(), 1u);
}

TEST_F(PnlFellowInherenceTest, ExerciseLabelsAndTheScrolledTree)
{
    m_Objects.m_Player.nExercise = 12;
    m_Objects.m_Player.nExercisePoints = 34;
    // One talent in each layer from 0 to 7; the last row is at 10 + 7 * 60 = 430.
    for (int32_t layer = 0; layer < 8; ++layer)
        m_FellowData.AddTalent(uint32_t(layer + 1), 1, layer, 0);
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_EQ(m_pPanel->GetExercisePointLabel()->GetCaption(), u"Exercise points: 34");
    EXPECT_EQ(m_pPanel->GetExerciseLabel()->GetCaption(), u"Exercise: 12");
    m_Objects.m_Player.nExercise = 13;
    // The event is derived from the offset of the changed field, so it stands for nExercise alone.
    Notify(CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nExercise)));
    EXPECT_EQ(m_pPanel->GetExerciseLabel()->GetCaption(), u"Exercise: 13");
    // Eight rows (the last at 430) are taller than the 190 of the view.
    CHUDScrollBar* bar = m_pPanel->GetScrollBar();
    EXPECT_TRUE(bar->IsVisible());
    int32_t low = 0, high = 0;
    bar->GetScrollRange(low, high);
    // The range ends at the full content height, 430 + 40 + 4 = 474.
    EXPECT_EQ(high, m_pTree->GetContentHeight());
    EXPECT_EQ(bar->GetStep(), 5);
    HUD_POSITION cursor = m_pPanel->GetScreenPos();
    // Puts the cursor over the panel before the wheel is turned.
    m_pBed->MouseMove(cursor.x + 300, cursor.y + 300);
    m_pBed->Wheel(-20);
    EXPECT_EQ(bar->GetScrollPos(), 20);
    // The tree moves against the bar: position 20 shifts the content up by 20.
    EXPECT_EQ(m_pTree->GetClientOffset().y, -20);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    // With the nodes gone the content height is 0, so the bar hides and the tree returns to its
    // unscrolled place.
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(m_pTree->GetClientOffset().y, 0);
}

} // namespace
