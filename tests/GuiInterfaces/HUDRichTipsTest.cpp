// The rich tooltip: its size from the body and the frame, accumulated
// content, the corner picture's place, and its return to the object banks.
#include "GuiTestSupport.h"

#include "HUDDrawBatcher.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDRichTips.h"
#include "HUDSystem.h"
#include "RichTextMarkup.h"

namespace {

using guitest::GuiTest;

// Each call's result adds one paragraph when given to SetContent, so the tests can count
// paragraphs by counting calls.
std::string OneLine(const char* text)
{
    std::string out;
    TextToRichMarkup(out, 0, text, 1, 0xFFFFFFFFu, 10000);
    return out;
}

class HUDRichTipsTest : public GuiTest {
protected:
    // The tooltip comes from the object banks, so each test must give it back, through DestroyTips
    // or by the release of its last holder. The 200 passed to Init is the body width; the frame's
    // borders come on top.
    CHUDRichTips* NewTips()
    {
        CHUDRichTips* tips = CObjectBankMgr::GetInstance()->CreateRichTips();
        tips->Init(200);
        tips->SetFrameStyle(GetHUDRes()->GetSplitStyle(1005));
        return tips;
    }
};

TEST_F(HUDRichTipsTest, SizeIsBodyPlusBorders)
{
    CHUDRichTips* tips = NewTips();
    // Text without markup adds no height, so the box shrinks to its borders, yet it still counts
    // as content.
    tips->SetContent("not markup");
    const HUD_SIZE border = tips->GetFrame().GetBorderSize();
    EXPECT_EQ(tips->GetSize().width, 200 + border.width);
    EXPECT_EQ(tips->GetSize().height, border.height);
    EXPECT_TRUE(tips->HasContent());

    CHUDRichLabel* label = tips->SetContent(OneLine("first"));
    // Measuring one line keeps the later height check free of font metrics; a zero here would make
    // that check pass for nothing.
    const int32_t one = label->GetContentSize()->height;
    ASSERT_GT(one, 0);
    EXPECT_EQ(label->GetRect().width, 200);
    tips->SetContent(OneLine("second"));
    EXPECT_EQ(label->GetParagraphs().size(), 2u);
    EXPECT_EQ(tips->GetSize().height, 2 * one + border.height);
    EXPECT_EQ(label->GetPos().x, tips->GetFrame().GetPieceRect(1, 1).x);

    // A second Init drops the two accumulated paragraphs, so the next SetContent starts again at
    // one.
    tips->Init(200);
    label = tips->SetContent(OneLine("third"));
    EXPECT_EQ(label->GetParagraphs().size(), 1u);
    CObjectBankMgr::GetInstance()->DestroyTips(tips);
}

TEST_F(HUDRichTipsTest, LastReleaseReturnsItToTheBanks)
{
    CHUDRichTips* tips = NewTips();
    tips->SetContent(OneLine("x"));
    // The tooltip and its one character element.
    const long live = CObjectBankMgr::GetInstance()->GetLiveCount() - 2;
    // Each dialog holds one reference and creation adds none, hence the count of 2 below.
    m_pDialog->SetTips(tips, true);
    auto* other = new CHUDDialog(nullptr, 101, HUD_RECT(0, 0, 10, 10));
    m_pScreen->AddWindow(other);
    other->SetTips(tips, true);
    EXPECT_EQ(tips->GetRefCount(), 2);
    m_pDialog->SetTips(nullptr, false);
    EXPECT_EQ(CObjectBankMgr::GetInstance()->GetLiveCount(), live + 2);
    // This release frees the tooltip and its element, so tips must not be used or destroyed
    // afterwards.
    other->SetTips(nullptr, false);
    EXPECT_EQ(CObjectBankMgr::GetInstance()->GetLiveCount(), live);
}

TEST_F(HUDRichTipsTest, CornerIconSitsLeftOfTheTopRightCell)
{
    // A 32 x 32 picture, a frame whose top-right cell is 8 x 8 at x 192 of
    // a 200-wide box: (160, 8) from the box.
    CHUDRichTips* tips = NewTips();
    tips->SetContent(OneLine("x"));
    tips->SetIcon(1002);
    ASSERT_NE(tips->GetIcon(), nullptr);
    tips->GetIcon()->SetSize(HUD_SIZE(32, 32));
    const HUD_RECT corner = tips->GetFrame().GetPieceRect(0, 2);
    m_pBed->Engine().ClearRecordedDraws();
    tips->DrawAt(HUD_POSITION(100, 50));
    GetDrawBatcher()->Flush();
    bool found = false;
    // With the corner cell at x 192 and 8 high, the quad must start at 100 + 192 - 32 = 260 and 50
    // + 8 = 58. The casts drop fractions, so 260.5 still matches.
    for (const CRecordedDraw& draw : m_pBed->Engine().GetRecordedDraws())
        for (const LT_POLYGT4& quad : draw.m_Quads)
            if (int32_t(quad.verts[0].x) == 100 + corner.x - 32 && int32_t(quad.verts[0].y) == 50 + corner.height)
                found = true;
    EXPECT_TRUE(found) << corner.x << " " << corner.height;
    EXPECT_EQ(GetDrawBatcher()->GetDepth(), 1.0f);
    CObjectBankMgr::GetInstance()->DestroyTips(tips);
}

} // namespace
