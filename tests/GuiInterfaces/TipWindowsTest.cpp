// The item tip writers and creators, the activity text tips, and the
// tooltip hooks as the module's load step binds them.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "DAOPartner.h"
#include "GuiServices.h"
#include "HUDDialog.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDRichTips.h"
#include "RichLabelElements.h"
#include "SlotObject.h"
#include "TipHooks.h"
#include "TipTestSupport.h"
#include "TipWindows.h"

namespace {

using tiptest::Line;

const std::string kTipWindowsOpen = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content>";

class TipWindowsTest : public tiptest::TipTest {
protected:
    void SetUp() override
    {
        tiptest::TipTest::SetUp();
        m_Data.AddItem(100, "Blade", 1, 1, 1);
        m_Data.AddItem(101, "Plain", 1, 1, 0);
        m_Data.AddItem(300, "Charm", 3, 1, 1002);
        m_Data.AddItem(301, "Look", 3, 1, 1003);
        m_Data.AddItem(302, "Blank look", 3, 1, 0);
        m_Data.AddItem(900, "Pup", 6, 1, 0);
        TrumpTemplate& trump = m_Data.m_Trumps[30] = guitest::Zeroed<TrumpTemplate>();
        trump.nTrumpId = 30;
        trump.nTrumpItemId = 300;
        TrumpTemplate& orphan = m_Data.m_Trumps[31] = guitest::Zeroed<TrumpTemplate>();
        orphan.nTrumpId = 31;
        orphan.nTrumpItemId = 399;
        m_Data.m_Partners[900] = guitest::Zeroed<PartnerTemplate>();
        m_Data.m_Partners[901] = guitest::Zeroed<PartnerTemplate>();
    }
    void TearDown() override
    {
        UnbindTipHooks();
        tiptest::TipTest::TearDown();
    }
    static std::string Document(const std::string& text)
    {
        return kTipWindowsOpen + Line(text, kHintWhite) + "</Content>";
    }
    static std::array<uint8_t, 140> PartnerImage(uint32_t partnerId)
    {
        std::array<uint8_t, 140> image{};
        std::memcpy(image.data() + 4, &partnerId, 4);
        // The partner's own name.
        std::memcpy(image.data() + 68, "Rex", 3);
        return image;
    }
    // As large as a shop goods record (84 bytes), which covers the mall
    // record's fields read here.
    static std::array<uint8_t, 84> GoodsImage(size_t offset, uint32_t templateId)
    {
        std::array<uint8_t, 84> image{};
        std::memcpy(image.data() + offset, &templateId, 4);
        return image;
    }
    // The texts of a tooltip's elements, in order.
    static std::u16string TipText(CHUDRichTips* tip)
    {
        std::u16string text;
        tip->GetLabel()->FindElement(
            [](CHUDRichLabelElement* element, void* out) {
                *static_cast<std::u16string*>(out) += element->GetText();
                return 0;
            },
            &text);
        return text;
    }
    static void Release(IHUDTips* tip)
    {
        if (tip)
            CObjectBankMgr::GetInstance()->DestroyTips(tip);
    }
};

TEST_F(TipWindowsTest, WritersRefuseMissingInputsAndWrapTheTooltip)
{
    const ItemImage blade = guitest::MakeItem(100);
    const ItemImage none = guitest::MakeItem(0);
    const ItemImage unknown = guitest::MakeItem(777);
    const TrumpDetail talisman = guitest::MakeTalisman(30, 0, 1, {});
    const TrumpDetail orphan = guitest::MakeTalisman(31, 0, 1, {});
    const TrumpDetail untemplated = guitest::MakeTalisman(32, 0, 1, {});
    const auto* talismanImage = reinterpret_cast<const uint8_t*>(&talisman);
    const auto partner = PartnerImage(900);
    const auto stray = PartnerImage(901); // a partner template without its item
    const auto shopGoods = GoodsImage(4, 100);
    const auto mallGoods = GoodsImage(40, 100);
    const auto badGoods = GoodsImage(4, 777);
    struct Case {
        const char* name;
        std::function<int(std::string&)> write;
        const char* shown; // null: refused
    };
    const Case cases[] = {
        {"entry", [&](std::string& out) { return AppendItemEntryHint(out, &blade, 0, 0); }, "Blade"},
        {"null entry", [&](std::string& out) { return AppendItemEntryHint(out, nullptr, 0, 0); }, nullptr},
        {"template id 0", [&](std::string& out) { return AppendItemEntryHint(out, &none, 0, 0); }, nullptr},
        {"no template", [&](std::string& out) { return AppendItemEntryHint(out, &unknown, 0, 0); }, nullptr},
        // The record does not name its talisman template (the word the tip
        // once read it from does not count): no talisman tip.
        {"talisman", [&](std::string& out) { return AppendTalismanItemHint(out, &blade, talismanImage, 0); },
         nullptr},
        {"no talisman record", [&](std::string& out) { return AppendTalismanItemHint(out, &blade, nullptr, 0); },
         nullptr},
        {"no talisman template",
         [&](std::string& out) {
             return AppendTalismanItemHint(out, &blade, reinterpret_cast<const uint8_t*>(&untemplated), 0);
         },
         nullptr},
        {"talisman item missing",
         [&](std::string& out) {
             return AppendTalismanItemHint(out, &blade, reinterpret_cast<const uint8_t*>(&orphan), 0);
         },
         nullptr},
        {"partner", [&](std::string& out) { return AppendFellowItemHint(out, &blade, partner.data(), 0); },
         "Rex"},
        {"partner without entry", [&](std::string& out) { return AppendFellowItemHint(out, nullptr, partner.data(), 0); },
         "Rex"},
        {"no partner record", [&](std::string& out) { return AppendFellowItemHint(out, &blade, nullptr, 0); },
         nullptr},
        {"partner item missing", [&](std::string& out) { return AppendFellowItemHint(out, &blade, stray.data(), 0); },
         nullptr},
        {"template",
         [&](std::string& out) { return AppendItemTemplateHint(out, m_Data.GetItemTemplate(100), nullptr); },
         "Blade"},
        {"null template", [&](std::string& out) { return AppendItemTemplateHint(out, nullptr, nullptr); }, nullptr},
        {"shop goods", [&](std::string& out) { return AppendItemRecordHintB(out, shopGoods.data()); }, "Blade"},
        {"shop goods of no item", [&](std::string& out) { return AppendItemRecordHintB(out, badGoods.data()); },
         nullptr},
        {"null shop goods", [&](std::string& out) { return AppendItemRecordHintB(out, nullptr); }, nullptr},
        {"mall goods", [&](std::string& out) { return AppendItemRecordHintC(out, mallGoods.data()); }, "Blade"},
        {"null mall goods", [&](std::string& out) { return AppendItemRecordHintC(out, nullptr); }, nullptr},
    };
    for (const Case& c : cases) {
        std::string out = "before";
        const int written = c.write(out);
        EXPECT_EQ(written, c.shown ? 1 : 0) << c.name;
        if (!c.shown)
            continue;
        // The item builders open with the item's name, the partner's with
        // the partner's own name (quality 1, title font).
        const std::string head = kTipWindowsOpen + Line(c.shown, tiptest::StyleColour(1250), kHintFontTitle);
        EXPECT_EQ(out.substr(0, 6 + head.size()), "before" + head.substr(0, head.size())) << c.name;
        EXPECT_EQ(out.substr(out.size() - 10), "</Content>") << c.name;
    }
}

TEST_F(TipWindowsTest, CreatorsPickTheirIcons)
{
    const ItemImage blade = guitest::MakeItem(100);
    const ItemImage plain = guitest::MakeItem(101);
    const ItemImage none = guitest::MakeItem(0);
    const TrumpDetail withLook = guitest::MakeTalisman(30, 301, 1, {});
    const TrumpDetail blankLook = guitest::MakeTalisman(30, 302, 1, {});
    PartnerRecord partner;
    partner.nItemTemplate = 900;
    const auto icon = [](CHUDRichTips* tip) {
        return tip && tip->GetIcon() ? tip->GetIcon()->GetStyle() : nullptr;
    };
    const HUDBGTextureSet* bg1 = &GetHUDRes()->GetBGStyle(1)->sets[0];

    CHUDRichTips* tip = tips::CreateItemTip(&blade, 0, 0);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(icon(tip), bg1);
    Release(tip);
    // No icon id: no icon.
    tip = tips::CreateItemTip(&plain, 0, 0);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetIcon(), nullptr);
    Release(tip);
    EXPECT_EQ(tips::CreateItemTip(&none, 0, 0), nullptr);
    EXPECT_EQ(tips::CreateItemTip(nullptr, 0, 0), nullptr);

    // A talisman's tip takes the icon of its look item, but the record names
    // neither its template nor its look item: no tip, whatever the words the
    // tip once read them from hold.
    EXPECT_EQ(tips::CreateSlotItemTip(&blade, &withLook, 0), nullptr);
    EXPECT_EQ(tips::CreateSlotItemTip(&blade, &blankLook, 0), nullptr);

    // The partner item's icon is set even when its id is 0.
    tip = tips::CreateFellowItemTip(nullptr, &partner, 0);
    ASSERT_NE(tip, nullptr);
    EXPECT_NE(tip->GetIcon(), nullptr);
    Release(tip);

    tip = tips::CreateItemTemplateTip(m_Data.GetItemTemplate(100), nullptr);
    EXPECT_EQ(icon(tip), bg1);
    Release(tip);
    const auto shopGoods = GoodsImage(4, 100);
    tip = tips::CreateItemRecordTipB(shopGoods.data());
    EXPECT_EQ(icon(tip), bg1);
    Release(tip);
    const auto mallGoods = GoodsImage(40, 100);
    tip = tips::CreateItemRecordTipC(mallGoods.data());
    EXPECT_EQ(icon(tip), bg1);
    Release(tip);
}

TEST_F(TipWindowsTest, CompareGroupHoldsTheOwnTipAndTheWornOnes)
{
    const ItemImage blade = guitest::MakeItem(100);
    CHUDRichTips* single = tips::CreateItemTip(&blade, 0, 0);
    ASSERT_NE(single, nullptr);
    const int32_t width = single->GetSize().width;
    Release(single);
    CSlotObject* object = CreateItemSlotObject(&blade, 2);
    ASSERT_NE(object, nullptr);
    BindTipHooks();

    // Nothing worn at position 4: the own tip alone.
    IHUDTips* group = tips::CreateEquipCompareTip(object, 4);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetSize().width, width);
    group->Release();
    // A worn item joins it.
    m_Items.m_Containers[1].resize(5);
    m_Items.m_Containers[1][4] = guitest::MakeItem(101, 1, 0, "", 1, 4);
    group = tips::CreateEquipCompareTip(object, 4);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetSize().width, 2 * width);
    group->Release();
    // No tip at all: no group.
    const long live = CObjectBankMgr::GetInstance()->GetLiveCount();
    UnbindTipHooks();
    EXPECT_EQ(tips::CreateEquipCompareTip(object, 7), nullptr);
    EXPECT_EQ(tips::CreateEquipCompareTip(nullptr, 4), nullptr);
    EXPECT_EQ(CObjectBankMgr::GetInstance()->GetLiveCount(), live);
    CObjectBankMgr::GetInstance()->DestroyObject(object);
}

// A shortcut-bar function is an activity entry as the activity list keeps
// it: its icon and its tooltip come from the activity type of its info id,
// the tooltip counting the times left from its times done and allowed.
TEST_F(TipWindowsTest, AShortcutFunctionReadsItsActivityEntryByName)
{
    BindTipHooks();
    m_Data.AddActivity(5, 1,
                       "<Paragraph><FormatString id=\"remain_count\" color = \"0xffffffff\" fontstyle= \"10000\">"
                       "%d of %d left</FormatString></Paragraph>")
        .nIconID = 1;
    // The entry's words in their order; every one a value of its own.
    const auto entry = [](uint32_t infoId) {
        std::array<uint8_t, sizeof(ActivityEntry)> image{};
        const uint32_t words[] = {0xA1,         // activity id
                                  0x00020007,   // a 16-bit value, then the kind (2)
                                  1,            // join flag
                                  1700000000,   // start time
                                  3,            // times done
                                  10,           // times allowed
                                  infoId,       // info id
                                  0xB1,         // a word no window reads
                                  3600,         // duration
                                  0};           // hidden flag
        std::memcpy(image.data(), words, sizeof(words));
        std::memcpy(image.data() + 40, "Hunt", 4);
        const int32_t enrolment[] = {4, 20};
        std::memcpy(image.data() + 296, enrolment, sizeof(enrolment));
        return image;
    };
    const auto known = entry(5);
    ActivityEntry read;
    std::memcpy(&read, known.data(), sizeof(read));
    EXPECT_EQ(ActivityField::InfoId(read), 5u);
    EXPECT_EQ(ActivityField::TimesDone(read), 3);
    EXPECT_EQ(ActivityField::TimesAllowed(read), 10);
    EXPECT_EQ(ActivityField::Kind(read), 2u);
    EXPECT_EQ(ActivityField::Duration(read), 3600u);
    EXPECT_EQ(read.nEnrolled, 4);
    EXPECT_EQ(read.nEnrollLimit, 20);

    CShortcutFuncSlotObject* object = CreateShortcutFuncSlotObject(known.data());
    ASSERT_NE(object, nullptr);
    auto* tip = dynamic_cast<CHUDRichTips*>(object->CreateTips());
    ASSERT_NE(tip, nullptr);
    CHUDRichLabelElement* element = tip->GetLabel()->FindElement(
        [](CHUDRichLabelElement* e, void*) -> int { return dynamic_cast<CHUDRichLabelFormatString*>(e) != nullptr; },
        nullptr);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetText(), u"7 of 10 left");
    Release(tip);
    CObjectBankMgr::GetInstance()->DestroyObject(object);
    // An info id without an activity type makes no object.
    const auto unknown = entry(6);
    EXPECT_EQ(CreateShortcutFuncSlotObject(unknown.data()), nullptr);
}

TEST_F(TipWindowsTest, TableTextFillsItsRemainCount)
{
    const std::string count =
        "<Paragraph><FormatString id=\"remain_count\" color = \"0xffffffff\" fontstyle= \"10000\">%d of %d "
        "left</FormatString></Paragraph>";
    m_Data.AddActivity(5, 1, ("<Paragraph><String>Hunt</String></Paragraph>" + count).c_str(), "<Paragraph/>")
        .nIconID = 1;
    m_Data.AddActivity(6, 1, "<Paragraph><String>Plain %d</String></Paragraph>");
    const auto remain = [](CHUDRichTips* tip) -> std::u16string {
        CHUDRichLabelElement* element = tip->GetLabel()->FindElement(
            [](CHUDRichLabelElement* e, void*) -> int { return dynamic_cast<CHUDRichLabelFormatString*>(e) != nullptr; },
            nullptr);
        return element ? element->GetText() : u"(none)";
    };

    CHUDRichTips* tip = tips::CreateTableTextTip(5, 1, 3.0f, 10.0f);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(remain(tip), u"7 of 10 left");
    EXPECT_NE(tip->GetIcon(), nullptr);
    Release(tip);
    // Without the element the text stays as it is.
    tip = tips::CreateTableTextTip(6, 1, 3.0f, 10.0f);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(remain(tip), u"(none)");
    ASSERT_EQ(tip->GetLabel()->GetParagraphs().size(), 1u);
    Release(tip);
    const long live = CObjectBankMgr::GetInstance()->GetLiveCount();
    EXPECT_EQ(tips::CreateTableTextTip(5, 2, 0.0f, 1.0f), nullptr);
    EXPECT_EQ(CObjectBankMgr::GetInstance()->GetLiveCount(), live);

    std::string out = "old text";
    EXPECT_EQ(BuildTableText(out, 5, 1, 1), 1);
    EXPECT_EQ(out, kTipWindowsOpen + "<Paragraph/></Content>");
    EXPECT_EQ(BuildTableText(out, 6, 1, 0), 1);
    EXPECT_EQ(out, kTipWindowsOpen + "<Paragraph><String>Plain %d</String></Paragraph></Content>");
    EXPECT_EQ(BuildTableText(out, 7, 1, 0), 0);
    EXPECT_EQ(out, kTipWindowsOpen + "<Paragraph><String>Plain %d</String></Paragraph></Content>");
}

// The module's load step binds the hooks: the slot objects' tips and the
// grade colours come from the tooltips then, and nothing after unbinding.
TEST_F(TipWindowsTest, BoundHooksServeTheSlotObjects)
{
    m_Data.AddActivity(5, 1,
                       "<Paragraph><FormatString id=\"remain_count\" color = \"0xffffffff\" fontstyle= "
                       "\"10000\">%d/%d</FormatString></Paragraph>")
        .nIconID = 1;
    // The function is an activity entry: info id 5, done 3 of 10 times.
    ActivityEntry activity;
    activity.nStatePresent = 5;
    activity.nCounterA = 3;
    activity.nCounterB = 10;
    std::array<uint8_t, sizeof(ActivityEntry)> function{};
    std::memcpy(function.data(), &activity, sizeof(activity));
    const ItemImage blade = guitest::MakeItem(100);

    BindTipHooks();
    EXPECT_EQ(GetGradeColor(9), tiptest::StyleColour(1242));
    EXPECT_EQ(GetGradeColor(-1), tiptest::StyleColour(1250));
    IHUDTips* item = CreateItemTip(&blade, 0, 0);
    EXPECT_NE(item, nullptr);
    Release(item);
    CSlotObject* slot = CreateShortcutFuncSlotObject(function.data());
    ASSERT_NE(slot, nullptr);
    auto* tip = dynamic_cast<CHUDRichTips*>(slot->CreateTips());
    ASSERT_NE(tip, nullptr);
    const auto isCount = [](CHUDRichLabelElement* e, void*) -> int {
        return dynamic_cast<CHUDRichLabelFormatString*>(e) != nullptr;
    };
    ASSERT_NE(tip->GetLabel()->FindElement(isCount, nullptr), nullptr);
    EXPECT_EQ(tip->GetLabel()->FindElement(isCount, nullptr)->GetText(), u"7/10");
    Release(tip);

    UnbindTipHooks();
    EXPECT_EQ(GetGradeColor(9), 0xFFFFFFFFu);
    EXPECT_EQ(CreateItemTip(&blade, 0, 0), nullptr);
    EXPECT_EQ(slot->CreateTips(), nullptr);
    CObjectBankMgr::GetInstance()->DestroyObject(slot);
}

// A slot object keeps copies of the records it was made from: a record a
// server message erases, or whose container it reallocates, while the
// object sits in a slot leaves the hovered slot's tooltip and its drawing
// whole, and the tooltip still tells the record's own values.
TEST_F(TipWindowsTest, SlotObjectsOutliveTheRecordsTheyWereMadeFrom)
{
    m_Data.AddItem(902, "Hound", 47, 1, 0);
    m_Data.m_Partners[902] = guitest::Zeroed<PartnerTemplate>();
    m_Data.AddItem(103, "Herb", 2, 1, 0);
    auto* screen = new CHUDScreen(1, "ScreenTest");
    GetWindowManager()->AddScreen(screen);
    auto* dialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
    screen->AddWindow(dialog);
    auto* slot = new CHUDSlot(dialog, 5, HUD_RECT(10, 10, 40, 40));
    slot->SetTipsMode(1); // the object's own tip, without the worn items beside it
    BindTipHooks();

    // The records stand in a container of byte images, one record each.
    struct Case {
        const char* name;
        size_t size;
        std::function<void(uint8_t*)> fill;
        std::function<CSlotObject*(const uint8_t*)> make;
        std::u16string shown;
    };
    const ItemImage herb = guitest::MakeItem(103, 5);
    const auto partnerImage = PartnerImage(902);
    const Case cases[] = {
        {"an item record", sizeof(ItemImage), [&](uint8_t* r) { std::memcpy(r, &herb, sizeof(herb)); },
         [](const uint8_t* r) { return CreateItemSlotObject(reinterpret_cast<const ItemImage*>(r), 2); }, u"Herb"},
        {"a partner record", sizeof(PartnerRecord),
         [&](uint8_t* r) { std::memcpy(r, partnerImage.data(), partnerImage.size()); },
         [](const uint8_t* r) {
             return CreateItemInstanceSlotObject(reinterpret_cast<const PartnerRecord*>(r), nullptr);
         },
         u"Rex"},
        {"mall goods", GoodsView::kSize, [](uint8_t* r) { std::memcpy(r + 40, "\x67\0\0\0", 4); },
         [](const uint8_t* r) { return CreateGoodsSlotObject(r); }, u"Herb"},
        {"a consigned item", SaleAgentView::kSize, [](uint8_t* r) { std::memcpy(r + 4, "\x67\0\0\0", 4); },
         [](const uint8_t* r) { return CreateSaleAgentSlotObject(r); }, u"Herb"},
    };
    for (const Case& c : cases) {
        for (const bool erase : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (erase ? ", erased" : ", reallocated"));
            std::vector<std::vector<uint8_t>> container(1, std::vector<uint8_t>(c.size, 0));
            container.front().shrink_to_fit();
            c.fill(container.front().data());
            slot->SetObject(c.make(container.front().data()));
            ASSERT_NE(slot->GetObject(), nullptr);
            m_pBed->MouseMove(300, 300);
            m_pBed->MouseMove(20, 20);
            auto* before = dynamic_cast<CHUDRichTips*>(slot->GetTips());
            ASSERT_NE(before, nullptr);
            const std::u16string text = TipText(before);
            EXPECT_NE(text.find(c.shown), std::u16string::npos) << std::string(text.begin(), text.end());

            if (erase) {
                container.clear();
            } else {
                // Every record moves (the inner buffers are freed by the copy).
                std::vector<std::vector<uint8_t>> moved;
                for (const auto& record : container)
                    moved.emplace_back(record.begin(), record.end());
                container.swap(moved);
            }
            m_pBed->MouseMove(300, 300);
            m_pBed->MouseMove(20, 20);
            m_pBed->Frame();
            auto* after = dynamic_cast<CHUDRichTips*>(slot->GetTips());
            ASSERT_NE(after, nullptr);
            EXPECT_EQ(TipText(after), text);
            slot->SetObject(nullptr);
        }
    }
}

} // namespace
