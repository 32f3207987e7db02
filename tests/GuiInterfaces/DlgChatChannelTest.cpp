// The channel filter dialog on its layout: the columns become the views'
// masks, raised once per change; rows no box covers stay set.
#include "ChatWindowTestSupport.h"

#include "ChatMgr.h"
#include "DlgChatChannel.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"

namespace {

using chattest::ChatWindowTest;

// The masks start from this value, so clearing a row must leave the remaining bits standing,
// including bits that have no box.
constexpr uint32_t kAll = 0xFFFFFFFFu;
// One bit per row box, nine in all. 512 and 1024 are absent, so they belong to the part that no
// box can clear.
constexpr uint32_t kRowFlags = 4096 | 2 | 8 | 1 | 4 | 16384 | 16 | 0x100000 | 128;

class DlgChatChannelTest : public ChatWindowTest {
protected:
    void SetUp() override
    {
        ChatWindowTest::SetUp();
        m_pDialog = LoadWorld<DlgChatChannel>("DlgChat_Channel.xml");
        ASSERT_NE(m_pDialog, nullptr);
        // Both handlers store their event id with the mask, so a change raised for the wrong
        // column shows up: 1003 is the top column, 1004 the bottom one.
        for (int32_t id : {1003, 1004})
            m_pDialog->AddEventHandler(this, id, [this, id](CHUDMessage* m) {
                m_Raised.emplace_back(id, static_cast<CHUDNotifyMessage*>(m)->GetWord(0));
            });
    }
    // The player toggles a box: its check changes, then its event.
    static void Toggle(CHUDCheckBox* box)
    {
        // The check has to change before event 109, because the dialog builds its mask from the
        // boxes when the event arrives.
        box->SetCheck(box->GetCheck() ? 0 : 1);
        box->RaisePlainEvent(109);
    }
    DlgChatChannel* m_pDialog = nullptr;
    std::vector<std::pair<int32_t, uint32_t>> m_Raised;
};

TEST_F(DlgChatChannelTest, ColumnsStartFromTheManagersMasks)
{
    for (int32_t row = 0; row < DlgChatChannel::kRows; ++row) {
        EXPECT_EQ(m_pDialog->GetTopBox(row)->GetCheck(), 1) << row;
        EXPECT_EQ(m_pDialog->GetBottomBox(row)->GetCheck(), 1) << row;
    }
    for (const char* control : {"DlgChat_Channel_ChkTop8", "DlgChat_Channel_ChkBottom0", "DlgChat_Channel_Button_Close",
                                "DlgChat_Channel_Button_Help"}) {
        SCOPED_TRACE(control);
        // The copy lacks just this one control and has its own file name, so the real layout stays
        // intact for the other loads.
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgChat_Channel.xml", control));
        EXPECT_EQ(LoadWorld<DlgChatChannel>("Broken.xml"), nullptr);
    }
}

TEST_F(DlgChatChannelTest, AChangedColumnRaisesItsMaskOnce)
{
    // The cases build on each other and must keep their order: the last one still lacks 0x100000
    // because the case before it cleared that row.
    const struct {
        const char* what;
        bool top;
        int32_t row;
        int32_t event;
        uint32_t mask;
    } cases[] = {
        {"team off at the top", true, 2, 1003, kAll & ~8u},
        {"team on again", true, 2, 1003, kAll},
        {"relayed off at the bottom", false, 7, 1004, kAll & ~0x100000u},
        {"world off at the bottom", false, 8, 1004, kAll & ~0x100000u & ~128u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_Raised.clear();
        Toggle(c.top ? m_pDialog->GetTopBox(c.row) : m_pDialog->GetBottomBox(c.row));
        // Comparing the whole list also proves that the other column raised nothing.
        EXPECT_EQ(m_Raised, (std::vector<std::pair<int32_t, uint32_t>>{{c.event, c.mask}}));
    }
    // A check event without a change raises nothing.
    m_Raised.clear();
    m_pDialog->GetTopBox(0)->RaisePlainEvent(109);
    EXPECT_TRUE(m_Raised.empty());
}

TEST_F(DlgChatChannelTest, SettingAMaskTicksTheRows)
{
    // In the second case only 8 is a row bit. 512 and 1024 are in the fixed part already, so the
    // result gains 8 alone.
    const struct {
        uint32_t mask;
        uint32_t result;
    } cases[] = {
        {0, kAll & ~kRowFlags},
        {8 | 512 | 1024, (kAll & ~kRowFlags) | 8},
        {0x100010, (kAll & ~kRowFlags) | 0x100000 | 16},
        {kAll, kAll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        // The returned mask is the one in force, not the argument: 0 comes back as 0xFFEFAF60,
        // which is kAll without the row bits.
        EXPECT_EQ(m_pDialog->SetTopMask(c.mask), c.result);
        EXPECT_EQ(m_pDialog->SetBottomMask(c.mask), c.result);
        // Province and city lines always pass a mask the dialog made.
        EXPECT_EQ(c.result & (512 | 1024), 512u | 1024u);
        for (int32_t row = 0; row < DlgChatChannel::kRows; ++row)
            EXPECT_EQ(m_pDialog->GetTopBox(row)->GetCheck() != 0, (c.result & kChatFilterRows[row]) != 0) << row;
    }
    // Masks set by code tick the boxes silently; only the player's toggles raise events.
    EXPECT_TRUE(m_Raised.empty());
}

TEST_F(DlgChatChannelTest, CloseHelpAndEscape)
{
    ASSERT_NE(LoadGuideBook(), nullptr);
    m_pDialog->Show(true);
    CHUDKeyMessage escape(27, 0);
    m_pDialog->OnKeyDown(&escape);
    EXPECT_EQ(escape.GetHandlerWindow(), m_pDialog);
    EXPECT_FALSE(m_pDialog->IsVisible());
    // Escape has hidden the dialog, so it is shown again to let the Close button prove its own
    // effect.
    m_pDialog->Show(true);
    static_cast<CHUDButton*>(m_pDialog->GetChildByName("DlgChat_Channel_Button_Close"))->Click();
    EXPECT_FALSE(m_pDialog->IsVisible());
    static_cast<CHUDButton*>(m_pDialog->GetChildByName("DlgChat_Channel_Button_Help"))->Click();
    EXPECT_EQ(ShownHelpTopic(), 62);
}

} // namespace
