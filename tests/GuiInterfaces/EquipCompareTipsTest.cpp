// The equipment comparison tooltip: the item's own tip first, then the tips
// of the items worn at its slot type (talisman, partner or plain item tip by
// the worn item's records), and the row placed so that the own tip always
// stands nearest the pointer, near each corner of the screen.
#include "GuiTestSupport.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "EquipCompareTips.h"
#include "GuiServices.h"
#include "HUDSystem.h"
#include "ObjectBankMgr.h"
#include "SlotObject.h"
#include "TipWindows.h"

namespace {

using guitest::GuiTest;

// A tip of a fixed size that logs where it was drawn and when it goes;
// handed out unheld, as the tip creators hand theirs out.
struct CompareTipLog {
    std::vector<std::pair<char, HUD_POSITION>> draws;
    int32_t live = 0;
};

class CCompareTestTip final : public IHUDTips {
public:
    CCompareTestTip(CompareTipLog& log, char name, int32_t width, int32_t height) : m_Log(log), m_Name(name)
    {
        m_Size = HUD_SIZE(width, height);
        m_bHasContent = true;
        ++m_Log.live;
    }
    ~CCompareTestTip() override { --m_Log.live; }
    int DrawAt(const HUD_POSITION& position) override
    {
        m_Log.draws.push_back({m_Name, position});
        return 1;
    }
    void Release() override
    {
        if (DropRef() < 1)
            delete this;
    }

private:
    CompareTipLog& m_Log;
    char m_Name;
};

class CCompareTestObject final : public CSlotObject {
public:
    CCompareTestObject(CompareTipLog& log, int32_t width) : CSlotObject(kSlotItem), m_Log(log), m_Width(width) {}
    void Render(CHUDRenderMessage*) override {}
    IHUDTips* CreateTips() override { return m_Width ? new CCompareTestTip(m_Log, 'o', m_Width, 100) : nullptr; }

private:
    CompareTipLog& m_Log;
    int32_t m_Width;
};

std::pair<int32_t, int32_t> CompareXY(const HUD_POSITION& p)
{
    return {p.x, p.y};
}
std::pair<int32_t, int32_t> CompareWH(const HUD_SIZE& s)
{
    return {s.width, s.height};
}

class EquipCompareTipsTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        GuiServiceHooks& hooks = GetGuiServiceHooks();
        hooks.createItemTip = [this](const ItemImage*, int32_t worn, uint8_t) -> IHUDTips* {
            m_WornMarks.push_back(worn);
            return new CCompareTestTip(m_Log, 'i', 150, 80);
        };
        hooks.createSlotItemTip = [this](const ItemImage*, const TrumpDetail* talisman, int32_t worn) -> IHUDTips* {
            m_WornMarks.push_back(worn);
            return talisman ? new CCompareTestTip(m_Log, 't', 120, 60) : nullptr;
        };
        hooks.createFellowItemTip = [this](const ItemImage*, const PartnerRecord*, int32_t worn) -> IHUDTips* {
            m_WornMarks.push_back(worn);
            return new CCompareTestTip(m_Log, 'p', 110, 50);
        };
        hooks.createEquipCompareTip = tips::CreateEquipCompareTip;
        GetHUDSystem()->SetScreenSize(800, 600);
    }
    void TearDown() override
    {
        EXPECT_EQ(m_Log.live, 0);
        GuiTest::TearDown();
    }
    void Wear(uint8_t position, const char* key)
    {
        std::vector<ItemImage>& worn = m_Items.m_Containers[1];
        if (worn.size() <= position)
            worn.resize(size_t(position) + 1, ItemImage{});
        worn[position] = guitest::MakeItem(500 + position, 1, 0, key, 1, position);
    }
    // The names of the row's tips left to right on the screen.
    std::string DrawnLeftToRight() const
    {
        std::vector<std::pair<char, HUD_POSITION>> draws = m_Log.draws;
        std::sort(draws.begin(), draws.end(), [](const auto& a, const auto& b) { return a.second.x < b.second.x; });
        std::string names;
        for (const auto& d : draws)
            names += d.first;
        return names;
    }

    CompareTipLog m_Log;
    // The worn-item flag each worn item's tip was made with.
    std::vector<int32_t> m_WornMarks;
};

TEST_F(EquipCompareTipsTest, TheOwnTipComesFirstThenEachWornItemOfTheSlotType)
{
    const long live = CObjectBankMgr::GetInstance()->GetLiveCount();
    CCompareTestObject object(m_Log, 200);
    // Nothing worn: only the own tip.
    IHUDTips* tips = CreateEquipCompareTip(&object, 16);
    ASSERT_NE(tips, nullptr);
    auto* row = static_cast<CEquipCompareTips*>(tips);
    EXPECT_EQ(row->GetTipCount(), 1);
    EXPECT_EQ(CompareWH(row->GetSize()), std::make_pair(200, 100));
    tips->Release();

    // Both rings worn, one of them a talisman record: three tips side by
    // side, the widths summed, the tallest height.
    Wear(16, "ring-left");
    Wear(17, "ring-right");
    m_Trumps.m_ByKey["ring-right"] = TrumpDetail{};
    tips = CreateEquipCompareTip(&object, 16);
    ASSERT_NE(tips, nullptr);
    row = static_cast<CEquipCompareTips*>(tips);
    ASSERT_EQ(row->GetTipCount(), 3);
    EXPECT_EQ(CompareWH(row->GetSize()), std::make_pair(200 + 150 + 120, 100));
    EXPECT_EQ(row->GetTip(0)->GetSize().width, 200);
    EXPECT_EQ(row->GetTip(1)->GetSize().width, 150);
    EXPECT_EQ(row->GetTip(2)->GetSize().width, 120);
    // The worn items' tips carry the worn mark.
    EXPECT_EQ(m_WornMarks, (std::vector<int32_t>{1, 1}));
    tips->Release();

    // An object without a tip of its own gives no row at all.
    CCompareTestObject bare(m_Log, 0);
    EXPECT_EQ(CreateEquipCompareTip(&bare, 16), nullptr);
    EXPECT_EQ(CObjectBankMgr::GetInstance()->GetLiveCount(), live);
}

// Row 500 x 100 (own 200, two worn rings 150 each) on an 800 x 600 screen,
// icon cell 32 x 32.
TEST_F(EquipCompareTipsTest, NearEachCornerTheOwnTipStaysNearestThePointer)
{
    ASSERT_EQ(CompareWH(GetDefaultIconSize()), std::make_pair(32, 32));
    Wear(16, "ring-left");
    Wear(17, "ring-right");
    CCompareTestObject object(m_Log, 200);
    const struct {
        HUD_POSITION pointer;
        HUD_POSITION origin;
        const char* order;
        // The own tip's offset.
        HUD_POSITION own;
        // The first worn tip's offset from the row's top (80 high).
        int32_t wornTop;
    } cases[] = {
        // Top left: below and right of the pointer, laid left to right.
        {{10, 10}, {42, 42}, "oii", {0, 0}, 0},
        // Top right: below, left of the pointer, laid right to left.
        {{790, 10}, {290, 42}, "iio", {300, 0}, 0},
        // Bottom left: above, starting at the pointer, bottoms aligned.
        {{10, 590}, {10, 490}, "oii", {0, 0}, 20},
        // Bottom right: above and left, the own tip at the right end.
        {{790, 590}, {290, 490}, "iio", {300, 0}, 20},
        // Too wide either way: centred, direction kept from the last try.
        {{300, 10}, {150, 42}, "iio", {300, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointer.x << "," << c.pointer.y);
        IHUDTips* tips = CreateEquipCompareTip(&object, 16);
        ASSERT_NE(tips, nullptr);
        auto* row = static_cast<CEquipCompareTips*>(tips);
        tips->SetEnabled(true);
        m_Log.draws.clear();
        EXPECT_EQ(tips->Show(c.pointer), 1);
        EXPECT_EQ(CompareXY(tips->GetPos()), CompareXY(c.origin));
        EXPECT_EQ(CompareXY(row->GetOffset(0)), CompareXY(c.own));
        EXPECT_EQ(DrawnLeftToRight(), c.order);
        ASSERT_EQ(m_Log.draws.size(), 3u);
        EXPECT_EQ(row->GetOffset(1).y, c.wornTop);
        // The own tip is drawn first, at the origin plus its offset.
        EXPECT_EQ(m_Log.draws[0].first, 'o');
        EXPECT_EQ(CompareXY(m_Log.draws[0].second), std::make_pair(c.origin.x + c.own.x, c.origin.y + c.own.y));
        tips->Release();
    }
}

} // namespace
