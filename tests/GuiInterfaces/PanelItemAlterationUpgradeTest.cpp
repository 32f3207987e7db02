// The upgrade tab on its layout: the item, tool and ensure tool checks, the
// rate, fee and target labels, the tool count, the upgrade and cancel
// requests, the chant bar, and the run's end events.
#include "WorldWindowTestSupport.h"
#include "DlgItemAlterationTestSupport.h"

#include <cstring>
#include <map>

#include <DataRecords.h>

#include "GuiTextFormats.h"
#include "DialogFactory.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDComboBox.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDListItem.h"
#include "HUDProgressBar.h"
#include "HUDRadioButton.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDWindowManager.h"
#include "ItemDAO.h"
#include "PanelItemAlterationUpgrade.h"
#include "SlotObject.h"

namespace upgradetest {

using worldtest::Request;
using worldtest::WorldWindowTest;

// The item types behind these ids are set in SetUp. kWeakEnsure lies one below kEnsure to test the
// lower bound of the ensure tools.
constexpr uint32_t kSword = 100;
constexpr uint32_t kPlain = 101; // cannot be upgraded
constexpr uint32_t kGem = 102;   // type 9
constexpr uint32_t kEnsure = 80000;
constexpr uint32_t kWeakEnsure = 79999;
constexpr uint32_t kTool = 75100; // the record's own tool
constexpr uint32_t kStarBase = 1000; // prop id 1000 + n: n stars

// Answers the panel's template lookups from maps the tests can edit. Entries of a std::map stay
// where they are while others are added, so pointers handed out earlier remain valid.
class CUpgradeData final : public CDataTemplate {
public:
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<uint32_t, EquipAttrTemplate> m_Attrs;
    std::map<uint32_t, ItemAlterationTemplate> m_Records;
    std::map<uint32_t, Error> m_Errors;
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    const EquipAttrTemplate* GetEquipAttrTemplate(uint32_t id) const override
    {
        auto it = m_Attrs.find(id);
        return it == m_Attrs.end() ? nullptr : &it->second;
    }
    const ItemAlterationTemplate* GetItemAlterationTemplate(uint32_t id) const override
    {
        auto it = m_Records.find(id);
        return it == m_Records.end() ? nullptr : &it->second;
    }
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        // Makes an entry for whatever id is asked, so a lookup here does not fail. The text is M
        // and the number, which lets Messages() tell from the shown text which message was raised.
        Error& e = const_cast<CUpgradeData*>(this)->m_Errors[id];
        e.iID = id;
        std::snprintf(e.szChinese, sizeof(e.szChinese), "M%u", id);
        return &e;
    }
    void AddItem(uint32_t id, uint32_t type, uint32_t strengthen = 0)
    {
        ItemTemplate item{};
        item.nTemplateId = id;
        item.nItemType = type;
        // A strengthen id of 0 is what makes an item of an upgradable type refuse the upgrade, as
        // for kPlain.
        item.nStrengthenID = strengthen;
        m_Items[id] = item;
    }
    // Levels from..to-1 upgrade to the next; the last has no next level.
    void Chain(int32_t from, int32_t to, int32_t ensureTemplate = 0)
    {
        // Both ends are included. Chain(1, 4) makes the levels 1001 to 1004, where 1003 leads to
        // 1004 and 1004 has -1 for no next level.
        for (int32_t stars = from; stars <= to; ++stars) {
            EquipAttrTemplate attr{};
            attr.nAttrId = kStarBase + uint32_t(stars);
            attr.iAttrLevel = stars;
            m_Attrs[attr.nAttrId] = attr;
            ItemAlterationTemplate record{};
            record.nAlterationId = attr.nAttrId;
            record.iSucceedPropId = stars < to ? int32_t(attr.nAttrId + 1) : -1;
            record.nMaterialA = kTool;
            record.nCost = 1200;
            record.iCoinType = 1;
            // The four rates differ so that the label shows which one was read: a tool count of 4
            // gives 30.0%, a count of 3 gives 45.0%.
            record.fSucceedPro1 = 0.9f;
            record.fSucceedPro2 = 0.7f;
            record.fSucceedPro3 = 0.45f;
            record.fSucceedPro4 = 0.3f;
            // The ensure tool's template and how many are needed. Without a template both are 0,
            // and the level takes no ensure tool.
            record.iReuseA = ensureTemplate;
            record.iReuseB = ensureTemplate ? 2 : 0;
            m_Records[attr.nAttrId] = record;
        }
    }
};

// A bag of 20 slots where a template id of 0 means empty. GetItem gives null for an empty slot,
// but GetContainer returns the vector as it is, blanks included. Any other container is empty.
class CUpgradeBag final : public CItemDAO {
public:
    std::vector<ITEM_INSTANCE> m_Bag = std::vector<ITEM_INSTANCE>(20);
    const ITEM_INSTANCE* GetItem(uint32_t container, uint32_t slot) override
    {
        return container == kContainerBag && slot < m_Bag.size() && m_Bag[slot].nTemplateId ? &m_Bag[slot] : nullptr;
    }
    const std::vector<ITEM_INSTANCE>& GetContainer(uint32_t container) override
    {
        // Static, because the function returns a reference that must outlive the call.
        static const std::vector<ITEM_INSTANCE> none;
        return container == kContainerBag ? m_Bag : none;
    }
    const ITEM_INSTANCE* FindItemByTemplate(uint32_t container, uint32_t templateId, uint32_t) override
    {
        // Goes by slot order, so of several stacks the one in the lowest slot is found.
        for (const ITEM_INSTANCE& item : GetContainer(container))
            if (item.nTemplateId == templateId)
                return &item;
        return nullptr;
    }
    uint32_t CountItemsByTemplate(uint32_t container, uint32_t templateId, uint32_t filter) override
    {
        uint32_t count = 0;
        // Filter 1 counts bound items alone; any other value counts them all. Stack sizes are
        // added up, not slots.
        for (const ITEM_INSTANCE& item : GetContainer(container))
            if (item.nTemplateId == templateId && (filter != 1 || (item.dwFlags & kItemFlagBound)))
                count += item.nStackCount;
        return count;
    }
    uint32_t CountItemsByTemplateFlag8(uint32_t, uint32_t, uint32_t) override { return 0; }
    // Overwrites the slot and returns a reference into the bag. The vector keeps its size, so the
    // reference stays valid, but a later Put to the same slot changes what it shows.
    ITEM_INSTANCE& Put(uint32_t slot, uint32_t templateId, uint32_t stars = 0, uint32_t count = 1)
    {
        ITEM_INSTANCE& item = m_Bag[slot];
        item = ITEM_INSTANCE{};
        item.nTemplateId = templateId;
        item.nStarAttrId = stars;
        item.nStackCount = count;
        item.byContainer = uint8_t(kContainerBag);
        item.bySlot = uint8_t(slot);
        // The key is made of slot and template, so another template in the same slot counts as
        // another item.
        std::snprintf(item.szGuid, sizeof(item.szGuid), "key-%u-%u", slot, templateId);
        return item;
    }
};

// Hosts the upgrade panel in a bare dialog, with the package window beside it because the panel
// locks bag slots there. Tests fill m_Bag, hand an item to SetItem, mostly through PutSword, then
// work the controls and read back requests, messages and state. Server answers are played in with
// Notify.
class PanelItemAlterationUpgradeTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgItemAlteration_PanelUpgrade.xml",
                          logintest::ReadSourceFile("DlgItemAlteration_PanelUpgrade.xml"));
        m_Data.AddItem(kSword, 1, 1);
        m_Data.AddItem(kPlain, 1, 0);
        m_Data.AddItem(kGem, 9);
        m_Data.AddItem(kEnsure, 61);
        m_Data.AddItem(kWeakEnsure, 61);
        // These sit on and around both ends of the accepted range: one below the record's tool,
        // the tool, one inside, the best one and one past it.
        for (uint32_t tool : {kTool - 1, kTool, kTool + 5, uint32_t(PanelItemAlterationUpgrade::kBestToolTemplate),
                              uint32_t(PanelItemAlterationUpgrade::kBestToolTemplate + 1)})
            m_Data.AddItem(tool, 34);
        // The chains leave gaps on purpose: levels 5 and 6 have no record, 20 to 32 has more steps
        // than the target list shows, and 40 to 41 is the one that takes ensure tools.
        m_Data.Chain(1, 4);
        m_Data.Chain(7, 8);
        m_Data.Chain(20, 32);
        m_Data.Chain(40, 41, int32_t(kEnsure));
        // Set before any window is loaded, so that the windows find this data and this bag from
        // the start.
        g_pDataTemplate = &m_Data;
        g_pItemDAO = &m_Bag;
        for (const char* layout : alterationtest::kPackageLayouts)
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_pPackage = LoadWorld<DlgPackage>("DlgPackage.xml");
        ASSERT_NE(m_pPackage, nullptr);
        CHUDScreen* screen = GetWindowManager()->FindScreen(kScreenWorld);
        m_pHost = new CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 400, 400));
        ASSERT_TRUE(screen->AddWindow(m_pHost));
        m_pPanel = LoadPanelUi<PanelItemAlterationUpgrade>("DlgItemAlteration_PanelUpgrade.xml", m_pHost);
        ASSERT_NE(m_pPanel, nullptr);
        m_pHost->Show(true);
        m_pPanel->Show(true);
        ClearSent();
    }
    void TearDown() override
    {
        // The bag is a member of the fixture, so the global must not point to it once the test is
        // over.
        g_pItemDAO = nullptr;
        WorldWindowTest::TearDown();
    }
    template <typename T>
    T* Control(const char* suffix) const
    {
        // Gives null both for an unknown name and for a control of another type. The suffix is the
        // part of the layout name after the panel's prefix.
        return dynamic_cast<T*>(
            m_pPanel->FindChildByName((std::string("DlgItemAlteration_PanelUpgrade_") + suffix).c_str()));
    }
    std::vector<std::string> Messages()
    {
        std::vector<std::string> shown;
        for (const CRecordedMessage& m : m_pBed->Engine().GetRecordedMessages()) {
            if (m.GetGroup() != 7 || m.GetEventId() != uint32_t(INLMSG_SYSTEM_BULLETIN_NOTIFY))
                continue;
            const std::string bytes(m.m_Data.begin(), m.m_Data.end());
            // The search starts at byte 20 so that an M in the bytes before the text is not taken
            // for it. The text runs up to its closing zero; a record without an M is left out.
            const size_t at = bytes.find('M', 20);
            if (at != std::string::npos)
                shown.push_back(bytes.substr(at, bytes.find('\0', at) - at));
        }
        return shown;
    }
    // A sword of that star level in bag slot 0 with the tools in slot 1.
    void PutSword(int32_t stars, uint32_t tools = 4)
    {
        // The tools go in first because SetItem looks for them in the bag at once. With 0 tools
        // slot 1 is left as it was.
        if (tools)
            m_Bag.Put(1, kTool, 0, tools);
        m_pPanel->SetItem(m_Bag.Put(0, kSword, kStarBase + uint32_t(stars)));
    }
    // Programmatic selections raise nothing: the event follows by hand.
    void ChooseTools(int32_t count)
    {
        // The list starts at 1, so a count of 3 is entry 2.
        Control<CHUDComboBox>("CbxConsumeValue")->SetCurSel(count - 1);
        Control<CHUDComboBox>("CbxConsumeValue")->RaisePlainEvent(117);
    }

    CUpgradeData m_Data;
    CUpgradeBag m_Bag;
    DlgPackage* m_pPackage = nullptr;
    CHUDDialog* m_pHost = nullptr;
    PanelItemAlterationUpgrade* m_pPanel = nullptr;
};

TEST_F(PanelItemAlterationUpgradeTest, ItemChecks)
{
    // Level 4 is the end of its chain and attribute 5 has no record at all; both give the level
    // limit. An empty item is refused with no reason. In the container column 2 is the bag.
    const struct {
        uint32_t item;
        uint32_t stars;
        int32_t lifetime;
        uint8_t container;
        bool accepted;
        const char* key;
    } cases[] = {
        {kSword, kStarBase + 1, 0, 2, true, ""},
        {kSword, kStarBase + 4, 0, 2, false, "IDS_DLG_ITEMALTERATION_UP_LEVEL_LIMIT"},
        {kSword, 5, 0, 2, false, "IDS_DLG_ITEMALTERATION_UP_LEVEL_LIMIT"},
        {kPlain, kStarBase + 1, 0, 2, false, "IDS_DLG_ITEMALTERATION_UP_CANNOT_UPGRADE"},
        {kGem, 0, 0, 2, false, "IDS_DLG_ITEMALTERATION_UP_CANNOT_UPGRADE"},
        {kSword, kStarBase + 1, 3600, 2, false, "IDS_DLG_ITEMALTERATION_UP_LIFE_TIME_ITEM"},
        {kSword, kStarBase + 1, 0, 1, false, "IDS_DLG_ITEMALTERATION_UP_NOT_IN_PACKAGE"},
        {0, 0, 0, 2, false, ""},
    };
    for (const auto& c : cases) {
        // A copy, so the life time and container set below do not reach the bag.
        ITEM_INSTANCE item = m_Bag.Put(0, c.item, c.stars);
        item.nLifetime = c.lifetime;
        item.byContainer = c.container;
        // Starts with a leftover text to show that the check overwrites the key even when it has
        // nothing to report.
        std::string key = "stale";
        EXPECT_EQ(m_pPanel->CheckItem(item, key, true), c.accepted) << c.key;
        EXPECT_EQ(key, c.key);
    }
    // Without the bag requirement a worn item passes.
    ITEM_INSTANCE worn = m_Bag.Put(0, kSword, kStarBase + 1);
    worn.byContainer = 1;
    std::string key;
    EXPECT_TRUE(m_pPanel->CheckItem(worn, key, false));
}

TEST_F(PanelItemAlterationUpgradeTest, ToolChecks)
{
    ITEM_INSTANCE tool = m_Bag.Put(5, kTool);
    int32_t message = 0;
    // No item in: refused without a message.
    EXPECT_FALSE(m_pPanel->CheckTool(tool, message));
    // The 0 set before was replaced: -1 is how the check says there is no message to show.
    EXPECT_EQ(message, -1);
    PutSword(1);
    // Two different refusals: 13264 for a tool whose id lies below the record's 75100 or above the
    // best tool, 13263 for an item that is no upgrade tool at all.
    const struct {
        uint32_t tool;
        bool accepted;
        int32_t message;
    } cases[] = {
        {kTool, true, -1},
        {kTool + 5, true, -1},
        {PanelItemAlterationUpgrade::kBestToolTemplate, true, -1},
        {kTool - 1, false, 13264},
        {PanelItemAlterationUpgrade::kBestToolTemplate + 1, false, 13264},
        {kGem, false, 13263},
        {kEnsure, false, 13263},
    };
    for (const auto& c : cases) {
        message = 0;
        EXPECT_EQ(m_pPanel->CheckTool(m_Bag.Put(5, c.tool), message), c.accepted) << c.tool;
        EXPECT_EQ(message, c.message) << c.tool;
    }
}

TEST_F(PanelItemAlterationUpgradeTest, RateFeeAndTargets)
{
    PutSword(20);
    EXPECT_EQ(m_pPanel->GetState(), PanelItemAlterationUpgrade::kReady);
    EXPECT_EQ(Control<CHUDLabel>("LblProbit")->GetCaption(), u"Success rate: 30.0%");
    ChooseTools(3);
    EXPECT_EQ(m_pPanel->GetToolCount(), 3);
    EXPECT_EQ(Control<CHUDLabel>("LblProbit")->GetCaption(), u"Success rate: 45.0%");
    // Above 6 stars the fee is paid in silver whatever the record says.
    EXPECT_EQ(Control<CHUDLabel>("LblPay")->GetCaption(), u"Fee: " + FormatMoney(1200, false, 3));
    // Twelve further levels: ten targets, the first chosen.
    auto* targets = Control<CHUDComboBox>("CbxStarValue");
    // Levels 21 to 32 are reachable, but the list is cut at ten, so it ends at 30.
    ASSERT_EQ(targets->GetItemCount(), 10);
    EXPECT_EQ(targets->GetItem(0)->GetText(), u"21");
    EXPECT_EQ(targets->GetItem(9)->GetText(), u"30");
    ASSERT_NE(m_pPanel->GetTarget(), nullptr);
    EXPECT_EQ(m_pPanel->GetTarget()->iAttrLevel, 21);
    // The preview is the placed sword with the star attribute of the chosen target; the template
    // stays the same.
    EXPECT_EQ(m_pPanel->GetPreview().nStarAttrId, kStarBase + 21);
    EXPECT_EQ(m_pPanel->GetPreview().nTemplateId, kSword);

    m_pPanel->Reset();
    // Level 6 has no record, so there is no cost to show and the label stays blank.
    PutSword(6);
    EXPECT_EQ(Control<CHUDLabel>("LblPay")->GetCaption(), u"");
    m_pPanel->Reset();
    PutSword(1);
    // At 1 star the record's coin type 1 decides the money format; the same cost at 7 stars is
    // shown in silver.
    EXPECT_EQ(Control<CHUDLabel>("LblPay")->GetCaption(), u"Fee: " + FormatMoney(1200, false, 1));
    PutSword(7);
    EXPECT_EQ(Control<CHUDLabel>("LblPay")->GetCaption(), u"Fee: " + FormatMoney(1200, false, 3));
}

TEST_F(PanelItemAlterationUpgradeTest, LackingToolsThenFewerTools)
{
    // Three tools against the default count of 4: the sword is in, but the state stays kEmpty and
    // one prompt tells why.
    PutSword(1, 3);
    EXPECT_EQ(m_pPanel->GetState(), PanelItemAlterationUpgrade::kEmpty);
    EXPECT_EQ(Prompts(), 1u);
    auto* tool = Control<CHUDSlot>("SlotTool");
    ASSERT_NE(tool->GetObject(), nullptr);
    EXPECT_NE(tool->GetObject()->GetState() & kSlotStateNoUse, 0);
    // The tools' bag slot is held even while they are too few.
    EXPECT_TRUE(m_pPackage->IsItemSlotLocked(1));
    EXPECT_FALSE(Control<CHUDButton>("BtnUpgrade")->IsEnable());
    // Asking for three makes the same stack sufficient. No item is placed again; the change of
    // count alone brings the panel to ready.
    ChooseTools(3);
    EXPECT_EQ(m_pPanel->GetState(), PanelItemAlterationUpgrade::kReady);
    EXPECT_EQ(tool->GetObject()->GetState() & kSlotStateNoUse, 0);
    EXPECT_TRUE(Control<CHUDButton>("BtnUpgrade")->IsEnable());
}

TEST_F(PanelItemAlterationUpgradeTest, UpgradeRequestAndChant)
{
    PutSword(20);
    // The target list can be used in the automatic mode, so that mode is switched on before a
    // target is chosen.
    Control<CHUDRadioButton>("RadAuto")->SetCheck(1);
    Control<CHUDRadioButton>("RadAuto")->RaisePlainEvent(109);
    auto* targets = Control<CHUDComboBox>("CbxStarValue");
    EXPECT_TRUE(targets->IsEnable());
    // Entry 2 of 21, 22, 23 and so on, which is the 23 in the request below.
    targets->SetCurSel(2);
    targets->RaisePlainEvent(117);
    Control<CHUDButton>("BtnUpgrade")->Click();
    ASSERT_EQ(Requests().size(), 1u);
    // The words end with 4 tools, target 23, 1 for the automatic mode, 0 for no ensure tool and -1
    // as its slot. The ensure test shows the opposite case with 41, 0, 1, 5.
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_ITEM_UPGRADE_REQUEST, kTool, 0, 4, 23, 1, 0,
                                                          0xFFFFFFFFu}));
    EXPECT_EQ(m_pPanel->GetState(), PanelItemAlterationUpgrade::kRequestSent);

    Notify(INLMSG_ITEM_UPGRADE_START_CHANT);
    EXPECT_EQ(m_pPanel->GetState(), PanelItemAlterationUpgrade::kChanting);
    // The one button serves both ways: it starts the upgrade and, during the chant, stops it.
    EXPECT_EQ(Control<CHUDButton>("BtnUpgrade")->GetCaption(), u"Stop");
    auto* bar = Control<CHUDProgressBar>("PbrProgress");
    EXPECT_TRUE(bar->IsVisible());
    // The bar runs from 0 to 1000 over two seconds, so one second gives about 500. The margin
    // allows for a small difference in frame time.
    m_pBed->Frame(1000);
    EXPECT_NEAR(bar->GetProgress(), 500, 10);
    m_pBed->Frame(1000);
    EXPECT_GE(bar->GetProgress(), 1000);
    // The tool count cannot change during the chant.
    ChooseTools(2);
    EXPECT_EQ(m_pPanel->GetToolCount(), 4);

    // Ticking the ensure box during the chant calls it off.
    ClearSent();
    Control<CHUDCheckBox>("ChkTool")->SetCheck(1);
    Control<CHUDCheckBox>("ChkTool")->RaisePlainEvent(109);
    EXPECT_EQ(RequestIds(), (std::vector<uint32_t>{INLMSG_ITEM_UPGRADE_REQUEST_CANCEL}));
    // The panel does not go back by itself after asking to cancel; it waits in this state for the
    // event that ends the run.
    EXPECT_EQ(m_pPanel->GetState(), PanelItemAlterationUpgrade::kCancelSent);

    // The run ends: the item stays when it can go on.
    Notify(INLMSG_ITEM_UPGRADE_CANCEL);
    EXPECT_FALSE(m_pPanel->IsChanting());
    EXPECT_FALSE(bar->IsVisible());
    // The sword is still at 20 stars and its four tools are in the bag, so the next upgrade could
    // start at once.
    EXPECT_EQ(m_pPanel->GetState(), PanelItemAlterationUpgrade::kReady);
    ASSERT_NE(m_pPanel->GetItem(), nullptr);
    // It reached the last level meanwhile: the panel empties.
    m_Bag.m_Bag[0].nStarAttrId = kStarBase + 32;
    Notify(INLMSG_ITEM_UPGRADE_OVER);
    EXPECT_EQ(m_pPanel->GetItem(), nullptr);
    EXPECT_EQ(m_pPanel->GetState(), PanelItemAlterationUpgrade::kEmpty);
}

TEST_F(PanelItemAlterationUpgradeTest, ChantOnAHiddenPanelIsCancelled)
{
    PutSword(1);
    m_pPanel->Show(false);
    ClearSent();
    // The panel was hidden after the item went in, so a start that comes late finds nobody to show
    // it to. The answer is a cancel request, and the chant does not begin.
    Notify(INLMSG_ITEM_UPGRADE_START_CHANT);
    EXPECT_EQ(RequestIds(), (std::vector<uint32_t>{INLMSG_ITEM_UPGRADE_REQUEST_CANCEL}));
    EXPECT_FALSE(m_pPanel->IsChanting());
}

TEST_F(PanelItemAlterationUpgradeTest, EnsureTools)
{
    // No item: 13430; a level without ensure tools: 13431.
    m_pPanel->PutEnsureTool(m_Bag.Put(3, kEnsure));
    PutSword(1);
    m_pPanel->PutEnsureTool(m_Bag.Put(3, kEnsure));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"M13430", "M13431"}));
    ClearSent();
    m_pPanel->Reset();

    // This replaces the kEnsure left in slot 3 by the steps above. Otherwise the auto-fill would
    // find it when the sword goes in.
    m_Bag.Put(3, kWeakEnsure);
    PutSword(40);
    // The auto-fill finds no tool of the record's template: its bare look.
    auto* slot = Control<CHUDSlot>("SlotTool1");
    ASSERT_NE(slot->GetObject(), nullptr);
    EXPECT_NE(slot->GetObject()->GetState() & kSlotStateNoUse, 0);
    // The weak tool is of the right type, but its 79999 is below the record's 80000, hence 13433.
    // The gem is of another type and gets 13432.
    m_pPanel->PutEnsureTool(m_Bag.m_Bag[3]);
    m_pPanel->PutEnsureTool(m_Bag.Put(4, kGem));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"M13433", "M13432"}));
    EXPECT_FALSE(m_pPanel->IsEnsureToolItem(m_Bag.m_Bag[4]));
    // This question is about the kind of item alone, so the weak tool counts as an ensure tool
    // although this level refuses it.
    EXPECT_TRUE(m_pPanel->IsEnsureToolItem(m_Bag.m_Bag[3]));

    // One of the two needed: the upgrade is refused with 13434.
    ClearSent();
    // Placing a single one is accepted without a message and ticks the box. The shortage shows in
    // the slot's look and is reported when the upgrade is clicked.
    m_pPanel->PutEnsureTool(m_Bag.Put(5, kEnsure));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(m_pPanel->GetEnsureIndex(), 5);
    EXPECT_EQ(Control<CHUDCheckBox>("ChkTool")->GetCheck(), 1);
    EXPECT_NE(slot->GetObject()->GetState() & kSlotStateNoUse, 0);
    Control<CHUDButton>("BtnUpgrade")->Click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"M13434"}));
    EXPECT_TRUE(Requests().empty());
    // Raised in place without telling the panel: the click counts the bag afresh, so no new
    // PutEnsureTool is needed.
    m_Bag.m_Bag[5].nStackCount = 2;
    Control<CHUDButton>("BtnUpgrade")->Click();
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_ITEM_UPGRADE_REQUEST, kTool, 0, 4, 41, 0, 1, 5}));
}

TEST_F(PanelItemAlterationUpgradeTest, MissingControlLogsItsMember)
{
    // Control and member names do not follow from one another: SlotTool1 is held in
    // m_pSlotEnsureTool. The pairs are therefore written out.
    const struct {
        const char* control;
        const char* member;
    } cases[] = {
        {"DlgItemAlteration_PanelUpgrade_SlotTool1", "m_ui.m_pSlotEnsureTool"},
        {"DlgItemAlteration_PanelUpgrade_CbxStarValue", "m_ui.m_pCbxStarValue"},
        {"DlgItemAlteration_PanelUpgrade_LblPay1", "m_ui.m_pLblPay1"},
    };
    for (const auto& c : cases) {
        m_pBed->WriteFile("HUD/DlgItemAlteration_PanelUpgrade.xml",
                          LayoutWithout("DlgItemAlteration_PanelUpgrade.xml", c.control));
        // Lines from earlier loads would otherwise stand in front of the one looked for.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadPanelUi<PanelItemAlterationUpgrade>("DlgItemAlteration_PanelUpgrade.xml", m_pHost), nullptr);
        const std::vector<std::string> lines = m_pBed->Engine().GetConsoleLines();
        ASSERT_FALSE(lines.empty()) << c.control;
        // Searching backwards from position 0 can match just at the start, so this compares the
        // beginning of the line and leaves the file and what follows it open.
        EXPECT_EQ(lines.front().rfind(std::string("Load Control Failed ") + c.member + ", File ", 0), 0u)
            << lines.front();
    }
}

} // namespace upgradetest
