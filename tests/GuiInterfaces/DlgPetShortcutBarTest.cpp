// The pet bar on its layout: the three mode buttons and their requests, the
// highlight and messages, the enable switch, the pet's creation and
// removal, the place it shows at, and the shell's pet keys through the
// installed service.
#include "PlayerPanelTestSupport.h"

#include "DlgPetShortcutBar.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "PlayerPanelService.h"
#include "PlayerPanelWindows.h"
#include "SlotObject.h"
#include "iltmessage.h"

namespace {

using paneltest::PlayerPanelTest;

// Both ids have bits set above the low 32, so a command that cut either one to 32 bits would fail
// the comparisons.
constexpr uint64_t kPet = 0x0000000500000021ull;
constexpr uint64_t kTarget = 0x0000000300000044ull;

class DlgPetShortcutBarTest : public PlayerPanelTest {
protected:
    void SetUp() override
    {
        PlayerPanelTest::SetUp();
        WriteLayouts({"DlgPetShortcutBar.xml"});
        m_PanelMisc.SetOwnGfId(kPet);
        m_PanelMisc.m_nTarget = kTarget;
        m_pBar = LoadWorld<DlgPetShortcutBar>("DlgPetShortcutBar.xml");
        ASSERT_NE(m_pBar, nullptr);
        // Requests and messages left from the loading are dropped here, so each test counts from
        // zero.
        ClearSent();
        TakeMessages();
    }
    void TearDown() override
    {
        // Runs after every test, although only the last one binds the windows, and before the base
        // fixture takes its own parts down.
        UnbindPlayerPanelWindows();
        PlayerPanelTest::TearDown();
    }
    // The pet commands sent: pet id, command, mode, target id.
    struct PetCommand {
        uint64_t pet;
        uint32_t command, mode;
        uint64_t target;
        // Bits left unread after the target; 0 shows that the command ends there.
        uint32_t restBits;
    };
    std::vector<PetCommand> Commands() const
    {
        std::vector<PetCommand> commands;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            // The first word is skipped and the second is the message id, which filters out other
            // requests. The fields after it must be read in the order they were written: 64 bits,
            // two 32-bit words, 64 bits.
            read.U32();
            if (read.U32() != INLMSG_C2D_GF_COMMAND)
                continue;
            PetCommand c;
            c.pet = read.Bits(64);
            c.command = read.U32();
            c.mode = read.U32();
            c.target = read.Bits(64);
            c.restBits = read.Remaining();
            commands.push_back(c);
        }
        return commands;
    }
    CHUDSprite* Selection(int32_t mode) const
    {
        CHUDSlot* slot = m_pBar->GetModeSlot(mode);
        // Null when the slot is missing or holds no object. Tests that compare the highlight with
        // this result rely on the sprite being there, or a null on both sides would match.
        return slot && slot->GetObject() ? slot->GetObject()->GetEffectSprite() : nullptr;
    }
    void NotifyCreate(uint64_t pet)
    {
        Notify(INLMSG_D2C_GF_CREATE, [pet](IMessageWriter& w) { w.WriteBits64(pet, 64); });
    }
    DlgPetShortcutBar* m_pBar = nullptr;
};

TEST_F(DlgPetShortcutBarTest, EachButtonCarriesItsModesIconTipAndSelectionSprite)
{
    EXPECT_EQ(g_pDlgPetShortcutBar, m_pBar);
    // The slot names do not follow the mode numbers: mode 1 is on Slot2, mode 2 on the slot
    // without a number and mode 3 on Slot1.
    const struct {
        int32_t mode;
        const char* slot;
        const char* tip;
    } cases[] = {
        {1, "DlgPetShortcutBar_Slot2", "IDS_DLG_GF_ICON_COOPRATIVE"},
        {2, "DlgPetShortcutBar_Slot", "IDS_DLG_GF_ICON_AGREESIV"},
        {3, "DlgPetShortcutBar_Slot1", "IDS_DLG_GF_ICON_GUARD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        CHUDSlot* slot = m_pBar->GetModeSlot(c.mode);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->GetWindowName(), c.slot);
        ASSERT_NE(slot->GetObject(), nullptr);
        EXPECT_EQ(slot->GetObject()->GetKind(), kSlotSkill);
        ASSERT_NE(Selection(c.mode), nullptr);
        EXPECT_EQ(Selection(c.mode)->GetFile(), DlgPetShortcutBar::kSelectionSprite);
        EXPECT_FALSE(Selection(c.mode)->IsVisible());
        EXPECT_FALSE(slot->IsDragEnabled());
        EXPECT_FALSE(GetHUDString(c.tip).empty());
    }
    // A layout without a slot still makes the bar; that mode only sends.
    m_pBed->WriteFile("HUD/PetNoGuard.xml", LayoutWithout("DlgPetShortcutBar.xml", "DlgPetShortcutBar_Slot1"));
    // The first bar leaves the screen before the partial one loads, so only one bar is there to
    // act. m_pBar must not be used after this line.
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pBar, true);
    auto* partial = LoadWorld<DlgPetShortcutBar>("PetNoGuard.xml");
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->GetModeSlot(3), nullptr);
    // The command goes out before or without regard to the slot, while the highlight and the
    // message both need it.
    partial->SetGuard();
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0].mode, 3u);
    EXPECT_EQ(partial->GetHighlighted(), nullptr);
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(DlgPetShortcutBarTest, PressingAggressiveTwiceSendsTwoCommandsAndKeepsTheHighlight)
{
    CHUDSlot* slot = m_pBar->GetModeSlot(DlgPetShortcutBar::kModeAggressive);
    // The mode is already chosen at the second press, yet the bar sends and reports again: it does
    // not compare the new mode with the current one.
    for (int i = 0; i < 2; ++i)
        paneltest::Fire(slot, 7);
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 2u);
    for (const PetCommand& c : commands) {
        EXPECT_EQ(c.pet, kPet);
        // Command 1 sets a mode and command 2, seen in the dismissal below, sends the pet away
        // with mode 0.
        EXPECT_EQ(c.command, 1u);
        EXPECT_EQ(c.mode, 2u);
        EXPECT_EQ(c.target, kTarget);
        EXPECT_EQ(c.restBits, 0u);
    }
    EXPECT_EQ(TakeMessages(), (std::vector<uint32_t>{12201, 12201}));
    EXPECT_EQ(m_pBar->GetHighlighted(), Selection(2));
    EXPECT_TRUE(Selection(2)->IsVisible());

    // Another mode moves the highlight; the right button chooses as well.
    paneltest::Fire(m_pBar->GetModeSlot(DlgPetShortcutBar::kModeCooperative), kSlotEventRightClick);
    // The message numbers do not run with the modes: aggressive, mode 2, gives 12201; guard, mode
    // 3, gives 12202; cooperative, mode 1, gives 12203.
    EXPECT_EQ(TakeMessages(), std::vector<uint32_t>{12203});
    // The old sprite has to be hidden when the new one shows, so that one mode at a time is
    // marked.
    EXPECT_FALSE(Selection(2)->IsVisible());
    EXPECT_TRUE(Selection(1)->IsVisible());
    EXPECT_EQ(Commands().back().mode, 1u);
}

TEST_F(DlgPetShortcutBarTest, NothingGoesWhileDisabledWithoutPetOrWithoutObjectManager)
{
    Notify(INLMSG_D2C_GF_UNENABLE);
    EXPECT_FALSE(m_pBar->IsBarEnabled());
    for (int32_t mode = 1; mode <= 3; ++mode)
        EXPECT_FALSE(m_pBar->GetModeSlot(mode)->IsEnable());
    // Called directly and not through the slots, so the refusal must come from the bar's own
    // methods and not just from the disabled slots.
    m_pBar->SetAggressive();
    m_pBar->SetGuard();
    m_pBar->SetCooperative();
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(TakeMessages().empty());
    // Dismissing is not blocked.
    m_pBar->Dismiss();
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0].command, 2u);
    EXPECT_EQ(Commands()[0].mode, 0u);
    EXPECT_EQ(Commands()[0].pet, kPet);
    EXPECT_EQ(TakeMessages(), std::vector<uint32_t>{12204});

    Notify(INLMSG_D2C_GF_ENABLE);
    EXPECT_TRUE(m_pBar->GetModeSlot(2)->IsEnable());
    // Removes the dismissal sent above, so the single command counted next is the guard command.
    ClearSent();
    m_pBar->SetGuard();
    EXPECT_EQ(Commands().size(), 1u);

    ClearSent();
    // A pet id of 0 stands for having no pet, and a mode command is then not sent.
    m_PanelMisc.SetOwnGfId(0);
    m_pBar->SetGuard();
    EXPECT_TRUE(Commands().empty());
    g_pServerObjectMgr = nullptr;
    // The pet id is put back, which leaves the absent object manager as the only reason for the
    // refusal.
    m_PanelMisc.SetOwnGfId(kPet);
    m_pBar->SetGuard();
    EXPECT_TRUE(Commands().empty());
    // Without the object manager the dismissal names no pet and no target.
    m_pBar->Dismiss();
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0].pet, 0u);
    EXPECT_EQ(Commands()[0].target, 0u);
}

TEST_F(DlgPetShortcutBarTest, APetCreatedInGuardModeShowsTheBarWithGuardHighlighted)
{
    NpcInfoEntry pet;
    pet.nObjectId = kPet;
    // The bar reads the pet's mode from this field when the creation notice arrives, so the entry
    // has to be in m_World first. The value 3 selects guard.
    pet.byFlag1 = 3;
    m_World.m_Npcs[kPet] = pet;
    NotifyCreate(kPet);
    EXPECT_TRUE(m_pBar->IsVisible());
    EXPECT_EQ(m_pBar->GetHighlighted(), Selection(3));
    EXPECT_EQ(TakeMessages(), std::vector<uint32_t>{12202});
    // The mode came from the pet itself, so the bar shows it and reports it but sends nothing
    // back.
    EXPECT_TRUE(Commands().empty());

    // Removal hides the bar and the highlight; a pet of an unknown mode
    // shows the bar with nothing highlighted.
    Notify(INLMSG_D2C_GF_DELETE);
    EXPECT_FALSE(m_pBar->IsVisible());
    EXPECT_EQ(m_pBar->GetHighlighted(), nullptr);
    EXPECT_FALSE(Selection(3)->IsVisible());
    // Becomes 255, which is none of the modes 1 to 3, so the bar appears without a highlight and
    // without a message.
    m_World.m_Npcs[kPet].byFlag1 = uint8_t(-1);
    NotifyCreate(kPet);
    EXPECT_TRUE(m_pBar->IsVisible());
    EXPECT_EQ(m_pBar->GetHighlighted(), nullptr);
    EXPECT_TRUE(TakeMessages().empty());
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pBar->IsVisible());
    EXPECT_EQ(m_pBar->OnGameEvent(291, nullptr), 0u);
}

TEST_F(DlgPetShortcutBarTest, TheBarReappearsWhereItFirstAppeared)
{
    NotifyCreate(kPet);
    const HUD_POSITION first = m_pBar->GetPos();
    // Moves the bar away while it is shown. The next creation must put it back at the place noted
    // the first time, not at the moved one.
    m_pBar->SetPos(HUD_POSITION(first.x + 50, first.y + 30));
    Notify(INLMSG_D2C_GF_DELETE);
    NotifyCreate(kPet);
    EXPECT_EQ(m_pBar->GetPos().x, first.x);
    EXPECT_EQ(m_pBar->GetPos().y, first.y);
}

TEST_F(DlgPetShortcutBarTest, ShowingAndHidingLeaveTheFocusWhereItIs)
{
    CHUDScreen* screen = GetWindowManager()->FindScreen(kScreenWorld);
    auto* other = new CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 50, 50));
    ASSERT_TRUE(screen->AddWindow(other));
    // Another window is made active first; a bar that took the focus when shown, or gave it
    // elsewhere when hidden, would change what the screen reports.
    screen->SetActiveWindow(other);
    NotifyCreate(kPet);
    EXPECT_EQ(screen->GetFocusWindow(), other);
    Notify(INLMSG_D2C_GF_DELETE);
    EXPECT_EQ(screen->GetFocusWindow(), other);
}

TEST_F(DlgPetShortcutBarTest, ThePetKeysReachTheBarThroughTheShellService)
{
    BindPlayerPanelWindows();
    ASSERT_NE(GetPlayerPanelService(), nullptr);
    // Hidden, the keys do nothing.
    GetPlayerPanelService()->UsePetCommand(2);
    EXPECT_TRUE(Commands().empty());
    // This test gives m_World no entry for the pet; the notice alone is enough to show the bar and
    // let the keys through.
    NotifyCreate(kPet);
    for (int32_t mode = 1; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        // Cleared in each pass, so that every key is shown to send exactly one command, with its
        // number passed on unchanged as the mode.
        ClearSent();
        GetPlayerPanelService()->UsePetCommand(mode);
        ASSERT_EQ(Commands().size(), 1u);
        EXPECT_EQ(Commands()[0].mode, uint32_t(mode));
    }
}

} // namespace
