// The chat item tips window and its panels: the linked item beside the
// player's equipped items of the same place, talisman and partner records of
// equipped items, the refresh on equipment changes, and the panel's size.
#include "ChatWindowTestSupport.h"
#include "TalismanTestWords.h"

#include <cstring>
#include <map>

#include "ChatItemTipPanel.h"
#include "DAOPartner.h"
#include "DlgChatItemTips.h"
#include "HUDPicture.h"
#include "HUDRichLabel.h"
#include "SpecPointers.h"
#include "TrumpSpec.h"

namespace {

using chattest::ChatWindowTest;

// The equipment (container 1) by position.
class CEquipment final : public CItemDAO {
public:
    std::map<uint32_t, ITEM_INSTANCE> m_Equipped;
    const ITEM_INSTANCE* GetItem(uint32_t container, uint32_t slot) override
    {
        auto it = m_Equipped.find(slot);
        return container == 1 && it != m_Equipped.end() ? &it->second : nullptr;
    }
};

class CTalismans final : public CTrumpSpec {
public:
    std::map<std::string, TrumpDetail> m_ByKey;
    const TrumpDetail* GetTrumpInfo(const char* key) override
    {
        auto it = m_ByKey.find(key ? key : "");
        return it == m_ByKey.end() ? nullptr : &it->second;
    }
};

class CPartners final : public CDAOPartner {
public:
    std::map<std::string, PartnerRecord> m_ByKey;
    const PartnerRecord* GetPartnerByItemGuid(const char* key) override
    {
        auto it = m_ByKey.find(key ? key : "");
        return it == m_ByKey.end() ? nullptr : &it->second;
    }
};

std::u16string LabelText(const ChatItemTipPanel* panel)
{
    std::u16string text;
    for (const CHUDRichLabelParagraph* paragraph : panel->GetLabel()->GetParagraphs())
        for (CHUDRichLabelElement* element : paragraph->GetElements())
            text += element->GetText();
    return text;
}

class DlgChatItemTipsTest : public ChatWindowTest {
protected:
    void SetUp() override
    {
        ChatWindowTest::SetUp();
        // A sword (weapon place 5), a ring (places 9 and 10), a potion.
        m_Chat.AddItem(100).nItemType = 1;
        m_Chat.m_Items.back().iEquipSlot = 5;
        m_Chat.AddItem(200).nItemType = 1;
        m_Chat.m_Items.back().iEquipSlot = 9;
        m_Chat.AddItem(300).nItemType = 3;
        for (uint32_t id : {101u, 201u, 202u, 900u, 901u})
            m_Chat.AddItem(id);
        // Each item is named after its id, so that a panel shows which it is.
        for (ItemTemplate& item : m_Chat.m_Items)
            std::snprintf(item.szName, sizeof(item.szName), "item %u", item.nTemplateId);
        // Talisman 900 is a look of item 201.
        TrumpTemplate& trump = m_Chat.m_Trumps.emplace_back(TrumpTemplate{});
        trump.nTrumpId = 900;
        trump.nTrumpItemId = 201;
        m_Chat.m_Partners.emplace_back(PartnerTemplate{}).nPartnerId = 901;
        g_pItemDAO = &m_Equipment;
        g_pTrumpSpec = &m_Talismans;
        g_pDaoFellow = &m_Partners;
        m_pTips = LoadWorld<DlgChatItemTips>("DlgChatItemTips.xml");
        ASSERT_NE(m_pTips, nullptr);
    }
    void TearDown() override
    {
        g_pItemDAO = nullptr;
        g_pTrumpSpec = nullptr;
        g_pDaoFellow = nullptr;
        ChatWindowTest::TearDown();
    }
    void Equip(uint32_t position, uint32_t templateId, const char* key = "")
    {
        ITEM_INSTANCE item{};
        item.nTemplateId = templateId;
        std::strncpy(item.szGuid, key, sizeof(item.szGuid) - 1);
        m_Equipment.m_Equipped[position] = item;
    }
    // A link record of kind 1 (an item instance).
    static std::vector<uint8_t> Link(uint32_t templateId)
    {
        std::vector<uint8_t> record(DlgChatItemTips::kRecordBytes, 0);
        std::memcpy(record.data(), &templateId, 4);
        return record;
    }
    // Per shown panel, the item its tooltip names ("item N" opens an item's
    // tooltip; the partner tooltip is one line).
    std::vector<std::u16string> Shown() const
    {
        std::vector<std::u16string> texts;
        for (int32_t i = 0; i < DlgChatItemTips::kPanels; ++i) {
            if (!m_pTips->GetPanel(i)->IsVisible())
                continue;
            std::u16string text = LabelText(m_pTips->GetPanel(i));
            const size_t at = text.find(u"item ");
            if (text.rfind(u"partner ", 0) != 0 && at != std::u16string::npos)
                text = text.substr(at, 8);
            texts.push_back(text);
        }
        return texts;
    }
    CEquipment m_Equipment;
    CTalismans m_Talismans;
    CPartners m_Partners;
    DlgChatItemTips* m_pTips = nullptr;
};

TEST_F(DlgChatItemTipsTest, TheLinkedItemBesideTheEquippedOnes)
{
    Equip(5, 101);
    Equip(9, 201);
    Equip(10, 202);
    const struct {
        const char* what;
        uint32_t linked;
        std::vector<std::u16string> shown;
    } cases[] = {
        {"a sword beside the equipped weapon", 100, {u"item 100", u"item 101"}},
        {"a ring beside both rings", 200, {u"item 200", u"item 201", u"item 202"}},
        {"a potion alone", 300, {u"item 300"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShowChatItemTips(1, Link(c.linked).data());
        EXPECT_TRUE(m_pTips->IsVisible());
        EXPECT_EQ(Shown(), c.shown);
        // The panels stand side by side; the window is as wide as they are.
        int32_t width = 0;
        for (int32_t i = 0; i < int32_t(c.shown.size()); ++i) {
            EXPECT_EQ(m_pTips->GetPanel(i)->GetPos().x, width);
            width += m_pTips->GetPanel(i)->GetSize().width;
        }
        EXPECT_EQ(m_pTips->GetSize().width, width);
    }
    // The first panel shows the link as not equipped, the others as equipped.
    EXPECT_EQ(m_pTips->GetPanel(0)->GetTipFlag(), 0);
    EXPECT_EQ(m_pTips->GetPanel(1)->GetTipFlag(), 1);
}

// A second window of the class whose layout fails leaves the global to the
// first: a chat link still opens the tips.
TEST_F(DlgChatItemTipsTest, ASecondWindowThatFailsLeavesTheFirstInPlace)
{
    m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgChatItemTips.xml", "DlgChatItemTips_BtnClose"));
    EXPECT_EQ(LoadWorld<DlgChatItemTips>("Broken.xml"), nullptr);
    ShowChatItemTips(1, Link(300).data());
    EXPECT_TRUE(m_pTips->IsVisible());
    EXPECT_EQ(Shown(), std::vector<std::u16string>{u"item 300"});
}

TEST_F(DlgChatItemTipsTest, EquippedTalismansAndPartnersKeepTheirRecords)
{
    Equip(9, 201, "TAL");
    Equip(10, 202, "PAL");
    TrumpDetail talisman;
    SetTalismanWord(talisman, 1, uint32_t(900));
    m_Talismans.m_ByKey["TAL"] = talisman;
    PartnerRecord partner;
    partner.nItemTemplate = 901;
    std::strncpy(partner.szName, "Pal", sizeof(partner.szName) - 1);
    m_Partners.m_ByKey["PAL"] = partner;
    ShowChatItemTips(1, Link(200).data());
    const std::vector<std::u16string> shown = Shown();
    // The talisman's tooltip needs its talisman template, which its record
    // does not name (the word the panel once read it from does not count):
    // its panel shows nothing.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], u"item 200");
    // The partner's tooltip opens with its own name from its record.
    EXPECT_EQ(shown[1].substr(0, 3), u"Pal");
}

TEST_F(DlgChatItemTipsTest, AnEquipmentChangeRefreshesTheEquippedPanels)
{
    Equip(5, 101);
    ShowChatItemTips(1, Link(100).data());
    Equip(5, 900);
    Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) { w.WriteBits(2, 32); });
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"item 100", u"item 101"}));
    Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) { w.WriteBits(1, 32); });
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"item 100", u"item 900"}));
    m_Equipment.m_Equipped.clear();
    Notify(INLMSG_ITEM_INSTANCE_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(1, 32);
        w.WriteBits(0, 32);
    });
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"item 100"}));
}

TEST_F(DlgChatItemTipsTest, KindsAndTheirTemplates)
{
    std::vector<uint8_t> record = Link(100);
    const struct {
        int32_t kind;
        uint32_t at; // where the template id goes
        std::u16string shown;
    } cases[] = {
        {2, 0, u"item 300"},
        {4, 236 + 4, u"item 300"},
        {5, 40, u"item 300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<uint8_t> link(DlgChatItemTips::kRecordBytes, 0);
        const uint32_t id = 300;
        std::memcpy(link.data() + c.at, &id, 4);
        ShowChatItemTips(c.kind, link.data());
        EXPECT_EQ(Shown(), std::vector<std::u16string>{c.shown});
    }
    // A kind outside 1 to 6: an empty window of no width.
    ShowChatItemTips(9, record.data());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(m_pTips->GetSize().width, 0);
}

TEST_F(DlgChatItemTipsTest, APanelGrowsWithItsText)
{
    ChatItemTipPanel* panel = m_pTips->GetPanel(0);
    auto document = [](int lines) {
        std::string markup = "<?xml version=\"1.0\" ?><Content>";
        for (int i = 0; i < lines; ++i)
            markup += "<Paragraph><String>line</String></Paragraph>";
        return markup + "</Content>";
    };
    ASSERT_TRUE(panel->SetTip(document(2), 100));
    const HUD_SIZE two = panel->GetSize();
    const int32_t twoContent = panel->GetLabel()->GetContentSize()->height;
    EXPECT_TRUE(panel->GetPicture()->IsVisible());
    ASSERT_TRUE(panel->SetTip(document(10), 100));
    const HUD_SIZE ten = panel->GetSize();
    EXPECT_EQ(ten.width, two.width);
    EXPECT_EQ(ten.height - two.height, panel->GetLabel()->GetContentSize()->height - twoContent);
    EXPECT_GT(ten.height, two.height);
    // No template for the id: the picture stays hidden and the size too.
    EXPECT_FALSE(panel->SetTip(document(2), 12345));
    EXPECT_FALSE(panel->GetPicture()->IsVisible());
    EXPECT_EQ(panel->GetSize().height, ten.height);
    for (const char* control : {"DlgChatItemTips_Panel_RblItem", "DlgChatItemTips_Panel_PicItem"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/DlgChatItemTips_Panel.xml", LayoutWithout("DlgChatItemTips_Panel.xml", control));
        EXPECT_EQ(LoadWorld<DlgChatItemTips>("DlgChatItemTips.xml"), nullptr);
    }
}

} // namespace
