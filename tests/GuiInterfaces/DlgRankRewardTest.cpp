// The rank reward window on its layout: the script's text replacing the
// last one, and a picked link sent back with the choice's send flags.
#include "WorldWindowTestSupport.h"

#include "DlgRankReward.h"
#include "HUDButton.h"
#include "HUDMessage.h"
#include "HUDRichLabel.h"

namespace {

using logintest::CFields;
using worldtest::WorldWindowTest;

class DlgRankRewardTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgRankReward.xml", logintest::ReadSourceFile("DlgRankReward.xml"));
        m_pDlg = LoadWorld<DlgRankReward>("DlgRankReward.xml");
        ASSERT_NE(m_pDlg, nullptr);
        ClearSent();
    }
    // Raises the label's link event with the given text as the link's data. The lambda refers to
    // the local message, so the event has to be handled before this returns.
    void Pick(const std::string& data)
    {
        CHUDStringMessage link(1006, 0);
        link.m_Text = data;
        m_pDlg->GetControls().m_pRbl->RaiseEvent(1006, [&] { return link; });
    }
    DlgRankReward* m_pDlg = nullptr;
};

TEST_F(DlgRankRewardTest, AMissingControlFailsTheWindow)
{
    EXPECT_EQ(g_pDlgRankReward, m_pDlg);
    // A layout without the text label must give no window, and the console names the member that
    // stayed empty.
    m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgRankReward.xml", "DlgRankReward_Rbl"));
    EXPECT_EQ(LoadWorld<DlgRankReward>("Broken.xml"), nullptr);
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_ui.m_pRbl, File DlgRankReward, Line "));
}

TEST_F(DlgRankRewardTest, ATextReplacesTheLastAndAPickIsSentBack)
{
    const std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Content><Paragraph><String text=\"A\"/>"
                            "</Paragraph></Content>";
    // Shown twice on purpose: if the second text were added to the first, the label would hold two
    // paragraphs and not one.
    m_pDlg->ShowReward(doc);
    m_pDlg->ShowReward(doc);
    EXPECT_TRUE(m_pDlg->IsVisible());
    EXPECT_EQ(m_pDlg->GetControls().m_pRbl->GetParagraphs().size(), 1u);

    // The empty string checks that a link without data is still sent, as nothing but its closing
    // zero.
    for (const std::string& data : {std::string("reward?id=3"), std::string()}) {
        SCOPED_TRACE(data);
        ClearSent();
        Pick(data);
        // The message is read field by field because its text is written in 8-bit characters,
        // which do not line up as 32-bit words.
        const auto sent = Sent(EMessageRoute::ToServer, 6);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].m_Flags, 1u);
        CFields read(sent[0]);
        read.U32();
        EXPECT_EQ(read.U32(), uint32_t(INLMSG_C2D_RANK_REWARD_SELECT));
        EXPECT_EQ(read.U32(), 1u);
        std::string text;
        // Reads up to the zero byte, 11 characters for "reward?id=3"; the check of the remaining
        // bits ends the loop if the zero is not there.
        for (char c; read.Remaining() >= 8 && (c = char(read.Bits(8))) != 0;)
            text += c;
        EXPECT_EQ(text, data);
        // A pick leaves the window open for the script's next text; the return button below closes
        // it.
        EXPECT_TRUE(m_pDlg->IsVisible());
    }
    ASSERT_NE(LoadGuideBook(), nullptr);
    m_pDlg->GetControls().m_pBtnHelp->Click();
    EXPECT_EQ(ShownHelpTopic(), 62);
    m_pDlg->GetControls().m_pBtnReturn->Click();
    EXPECT_FALSE(m_pDlg->IsVisible());
}

} // namespace
