// The system options window on its layouts: its pages and the controls
// they bind, the machine file the pages keep, what Apply stores and runs,
// the restart notice, Cancel and the restore of the defaults, the game
// option pages with their stores, and the view range while flying.
#include "WorldWindowTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "DlgEquipCompare.h"
#include "DlgMiddlePromptState.h"
#include "DlgShortcutBar.h"
#include "DlgSystOpt.h"
#include "EffectShaderMgr.h"
#include "GameOptionStore.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDComboBox.h"
#include "HUDMessage.h"
#include "HUDProgressBar.h"
#include "HUDRadioButton.h"
#include "HeadGUIMgr.h"
#include "InviteMgr.h"
#include "KeyInput.h"
#include "HUDSlot.h"
#include "PanelSysOptGame.h"
#include "PanelSysOptGameHead.h"
#include "PanelSysOptGameOthers.h"
#include "PanelSysOptGameSocial.h"
#include "PanelSystOptAudio.h"
#include "PanelSystOptAudioVoice.h"
#include "PanelSystOptVideo.h"
#include "PanelSystOptVideoDisplay.h"
#include "PanelSystOptVideoEffect.h"
#include "GuideSystem.h"
#include "ClientInterfaces.h"
#include "SoundSamples.h"
#include "iltsoundmgr.h"
#include "SpecialFXMgr.h"
#include "SpecialFXService.h"
#include "SpecialFXServices.h"
#include "SystemOptionPages.h"
#include "SystemSetting.h"
#include "UserProfile.h"

namespace {

using worldtest::WorldWindowTest;

const char* const kLayouts[] = {"DlgSystOpt.xml",
                                "DlgSystOpt_Video.xml",
                                "DlgSystOpt_Video_Display.xml",
                                "DlgSystOpt_Video_Effect.xml",
                                "DlgSystOpt_Audio.xml",
                                "DlgSystOpt_Audio_Voice.xml",
                                "DlgSystOpt_Game.xml",
                                "DlgSystOpt_Game_Social.xml",
                                "DlgSystOpt_Game_OverHead.xml",
                                "DlgSystOpt_Game_Others.xml"};

// The player display the pages set, recorded.
class CRecordingMisc final : public CMiscSpec {
public:
    void SetPlayerDisplayMode(uint32_t mode) override { m_nDisplayMode = int32_t(mode); }
    void SetModelShowMask(uint32_t mask) override { m_nMask = int32_t(mask); }
    void SetShowPartners(uint32_t flag) override { m_nPartners = int32_t(flag); }
    int32_t m_nDisplayMode = -1, m_nMask = -1, m_nPartners = -1;
};

void RaiseEvent(CHUDWindow* control, int32_t event, uint32_t data = 0)
{
    RaiseNotifyEvent(control, event, event, data);
}

// A box changed as the player changes it: the state, then its event.
void Toggle(CHUDCheckBox* box, bool checked)
{
    box->SetCheck(checked ? 1 : 0);
    RaiseEvent(box, sysopt::kEventState, checked ? 1 : 0);
}

// A slider let go at a value.
void Drag(CHUDProgressBar* slider, int32_t value)
{
    slider->SetCursorProgess(value);
    RaiseEvent(slider, sysopt::kEventRelease);
}

class DlgSystOptTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout : kLayouts)
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        g_pMiscSpec = &m_Recording;
        m_pBed->WriteFile("HUD/DlgMiddlePromptState.xml", logintest::ReadSourceFile("DlgMiddlePromptState.xml"));
        m_pPromptState = LoadWorld<DlgMiddlePromptState>("DlgMiddlePromptState.xml");
        ASSERT_NE(m_pPromptState, nullptr);
        const std::string account = m_pBed->GameFolder() + "/account.xml";
        ASSERT_EQ(m_Account.Create(account.c_str()), 1);
        ASSERT_EQ(m_Character.Create((m_pBed->GameFolder() + "/character.xml").c_str()), 1);
        g_GameOptionStore.Bind(&m_Account);
        g_ShowGuideStore.Bind(&m_Character);
        HeadGUIMgr* plates = HeadGUIMgr::GetInstance();
        for (int32_t flag : kPlateFlags)
            m_SavedPlateOptions.push_back(plates->GetOption(flag));
        m_nSavedPlayerHP = plates->m_bShowPlayerHP;
        m_bSavedNpcHP = plates->m_bShowNpcHP;
        m_nSavedBubble = plates->m_bShowBubble;
        ASSERT_NE(g_pSystemSetting, nullptr);
    }
    void TearDown() override
    {
        g_DefGameOptionStore = GameOptionStore();
        g_GameOptionStore = GameOptionStore();
        g_DefShowGuideStore = ShowGuideStore();
        g_ShowGuideStore = ShowGuideStore();
        CGuideSystem::GetInstance()->SetEnabled(0);
        GetSpecialFXService()->DestroyManager();
        UninstallSpecialFXService();
        CEffectShaderMgr::Destroy();
        HeadGUIMgr* plates = HeadGUIMgr::GetInstance();
        for (size_t i = 0; i < m_SavedPlateOptions.size(); ++i)
            plates->SetOption(kPlateFlags[i], m_SavedPlateOptions[i] ? 1 : 0);
        plates->m_bShowPlayerHP = m_nSavedPlayerHP;
        plates->m_bShowNpcHP = m_bSavedNpcHP;
        plates->m_bShowBubble = m_nSavedBubble;
        WorldWindowTest::TearDown();
    }

    DlgSystOpt* Load()
    {
        DlgSystOpt* dialog = LoadWorld<DlgSystOpt>("DlgSystOpt.xml");
        EXPECT_NE(dialog, nullptr);
        ClearCalls();
        return dialog;
    }
    PanelSystOptVideoDisplay* Display() const { return g_pPanelSystOptVideoDisplay; }
    PanelSystOptVideoEffect* Effect() const { return g_pPanelSystOptVideoEffect; }
    PanelSystOptAudioVoice* Voice() const { return g_pPanelSystOptAudioVoice; }

    static int Stored(const char* key)
    {
        int value = -1;
        return g_pSystemSetting->GetSetting(key, value) ? value : -1;
    }
    std::string MachineFile() const { return g_pSystemSetting->GetPath(); }
    // The console commands the pages ran since the last clear.
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> lines;
        const std::string prefix = "RunConsoleCommand ";
        for (const std::string& call : m_pBed->Engine().GetClientCalls())
            if (call.rfind(prefix, 0) == 0)
                lines.push_back(call.substr(prefix.size()));
        return lines;
    }
    void ClearCalls()
    {
        m_pBed->Engine().ClearClientCalls();
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->Engine().ClearRecordedMessages();
    }
    float ConsoleValue(const char* name) const
    {
        ILTClient* client = m_pBed->Engine().GetClient();
        HCONSOLEVAR variable = client->FindConsoleVariable(name);
        return variable ? client->GetConsoleVariableFloat(variable) : -1.0f;
    }

    static constexpr int32_t kPlateFlags[] = {HeadGUIMgr::HEAD_SHOW_SELF, HeadGUIMgr::HEAD_SHOW_OTHERPLAYERS,
                                              HeadGUIMgr::HEAD_SHOW_NPC, HeadGUIMgr::HEAD_SHOW_DROPITEM};

    CRecordingMisc m_Recording;
    DlgMiddlePromptState* m_pPromptState = nullptr;
    UserProfile m_Account, m_Character;
    // The name-plate manager outlives the case: its switches come back.
    std::vector<bool> m_SavedPlateOptions;
    int32_t m_nSavedPlayerHP = 1;
    bool m_bSavedNpcHP = true;
    int32_t m_nSavedBubble = 0;
};

TEST_F(DlgSystOptTest, BuiltFromItsLayoutsWithTheDefaultsWrittenOnce)
{
    DlgSystOpt* dialog = Load();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(g_pDlgSystOpt, dialog);
    for (CHUDWindow* page : std::initializer_list<CHUDWindow*>{
             g_pPanelSystOptVideo, Display(), Effect(), g_pPanelSystOptAudio, Voice(), g_pPanelSysOptGame,
             g_pPanelSysOptGameHead, g_pPanelSysOptGameSocial, g_pPanelSysOptGameOthers})
        EXPECT_NE(page, nullptr);
    // A fresh file gets every page's defaults and current values.
    const struct {
        const char* key;
        int value;
    } stored[] = {{"DefSceneMusic", 80}, {"DefSceneSound", 80}, {"DefSpellSound", 80}, {"DefUISound", 80},
                  {"DefSoundTurnOn", 1}, {"SoundTurnOn", 1},    {"DefPbrAll", 2},      {"DrawModel", 2},
                  {"DefVidEfcShadow", 1}, {"DefVidEfcOther", 6}, {"DefShowModel", 79},  {"ShowModel", 79},
                  {"DefShowPartner01", 0}, {"DefWindow", 1}};
    for (const auto& s : stored)
        EXPECT_EQ(Stored(s.key), s.value) << s.key;
    EXPECT_FALSE(Voice()->m_pPbrUIEffect->IsEnable());

    // It opens on the video page's display sub-panel, whatever was chosen.
    dialog->m_pRadGame->SetCheck(1);
    RaiseEvent(dialog->m_pRadGame, sysopt::kEventState, 1);
    EXPECT_TRUE(g_pPanelSysOptGame->IsVisible());
    EXPECT_TRUE(g_pPanelSysOptGameSocial->IsVisible());
    EXPECT_FALSE(g_pPanelSystOptVideo->IsVisible());
    dialog->Show(true);
    EXPECT_TRUE(g_pPanelSystOptVideo->IsVisible());
    EXPECT_TRUE(Display()->IsVisible());
    EXPECT_FALSE(Effect()->IsVisible());
    EXPECT_FALSE(g_pPanelSysOptGame->IsVisible());

    // Escape hides it; Enter applies and hides it.
    dialog->Show(true);
    CHUDKeyMessage escape(27, 0);
    dialog->OnKeyDown(&escape);
    EXPECT_FALSE(dialog->IsVisible());
    dialog->Show(true);
    Toggle(Display()->m_pChkPartner, true);
    CHUDKeyMessage enter(13, 0);
    dialog->OnKeyDown(&enter);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(Stored("ShowPartner01"), 1);
}

TEST_F(DlgSystOptTest, AMissingControlFailsTheWindow)
{
    const struct {
        const char* layout;
        const char* control;
        const char* line; // the log line's start, or "" for none
    } cases[] = {
        {"DlgSystOpt_Video_Effect.xml", "DlgSystOpt_Video_Effect_PbrFxRange",
         "Load Control Failed m_pPbrFxRange, File GuiInterfaces/PanelSystOptVideoEffect, Line "},
        {"DlgSystOpt_Game_OverHead.xml", "DlgSystOpt_Game_OverHead_ChkNPC",
         "Load Control Failed m_ui.m_pChkNPC, File GuiInterfaces/PanelSysOptGameHead, Line "},
        {"DlgSystOpt_Game_Others.xml", "DlgSystOpt_Game_Others_Chk",
         "Load Control Failed m_ui.m_pChkAutoActiveXP, File GuiInterfaces/PanelSysOptGameOthers, Line "},
        {"DlgSystOpt_Audio_Voice.xml", "DlgSystOpt_Audio_Voice_ChkTurnOn", ""},
        {"DlgSystOpt.xml", "DlgSystOpt_Btn3", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgSystOpt>("DlgSystOpt.xml"), nullptr);
        EXPECT_EQ(g_pDlgSystOpt, nullptr);
        size_t logged = 0;
        for (const std::string& line : m_pBed->Engine().GetConsoleLines())
            if (line.rfind("Load Control Failed", 0) == 0) {
                ++logged;
                EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;
            }
        EXPECT_EQ(logged, *c.line ? 1u : 0u);
        m_pBed->WriteFile(std::string("HUD/") + c.layout, logintest::ReadSourceFile(c.layout));
    }
}

TEST_F(DlgSystOptTest, TheModelBoxesTheirMaskAndTheHideLabel)
{
    DlgSystOpt* dialog = Load();
    ASSERT_NE(dialog, nullptr);
    PanelSystOptVideoDisplay* display = Display();
    // Groups off: the three group boxes are disabled but saved as checked.
    Toggle(display->m_pChkAlliance, false);
    EXPECT_FALSE(display->m_pChkParty->IsEnable());
    dialog->m_pBtnApply->Click();
    EXPECT_EQ(Stored("ShowModel"), 71);
    EXPECT_EQ(m_Recording.m_nMask, 64);
    EXPECT_EQ(m_Recording.m_nPartners, 0);
    EXPECT_EQ(m_pPromptState->GetHideMode(), 1);

    // Player models off: everything below is disabled, nothing is drawn.
    Toggle(display->m_pChkPlayerModels, false);
    EXPECT_FALSE(display->m_pChkAlliance->IsEnable());
    EXPECT_FALSE(display->AnyModelShown());
    dialog->m_pBtnApply->Click();
    EXPECT_EQ(m_Recording.m_nMask, 0);
    EXPECT_EQ(Stored("ShowModel"), 7);
    // With no model shown the over-head page names the hidden names.
    Toggle(g_pPanelSysOptGameHead->m_pChkOtherPlayers, false);
    dialog->m_pBtnApply->Click();
    EXPECT_EQ(m_pPromptState->GetHideMode(), 2);

    // All groups on: nothing is hidden; a reload brings the boxes back.
    display->SetPlayerModelsDraw(true);
    Toggle(display->m_pChkAlliance, true);
    dialog->m_pBtnApply->Click();
    EXPECT_EQ(Stored("ShowModel"), 79);
    EXPECT_EQ(m_Recording.m_nMask, 79);
    // Models are shown: the over-head page leaves the label alone.
    EXPECT_EQ(m_pPromptState->GetHideMode(), 0);
}

TEST_F(DlgSystOptTest, TheOverallSliderAndTheEffectCommandsInOrder)
{
    DlgSystOpt* dialog = Load();
    ASSERT_NE(dialog, nullptr);
    dialog->Show(true);
    PanelSystOptVideoEffect* effect = Effect();
    // A detail slider moved away from the overall level makes it custom.
    Drag(effect->m_pPbrTexDetall, 1);
    EXPECT_EQ(effect->m_pPbr->GetCursorProgess(), 3);

    Drag(effect->m_pPbr, 1);
    for (CHUDProgressBar* slider : {effect->m_pPbrFxDetall, effect->m_pPbrFxRange, effect->m_pPbrTexDetall,
                                    effect->m_pPbrViewRange, effect->m_pPbrDrawModels})
        EXPECT_EQ(slider->GetCursorProgess(), 1);
    EXPECT_TRUE(effect->m_pChkShadowChar->GetCheck());
    EXPECT_TRUE(effect->m_pChkLightMap->GetCheck());
    EXPECT_FALSE(effect->m_pChkOthersSceneDetail->GetCheck());
    EXPECT_TRUE(effect->m_pChkWater->GetCheck());
    EXPECT_TRUE(effect->m_pChkReflection->GetCheck());

    // Shaders good enough for reflections, and the effects' manager the
    // client shell makes at start-up.
    CEffectShaderMgr::GetInstance()->ApplyShaderVersions(0xFFFE0200u, 0xFFFF0101u);
    InstallSpecialFXService();
    GetSpecialFXService()->CreateManager();
    ASSERT_NE(CSpecialFXMgr::GetInstance(), nullptr);
    m_pBed->Engine().GetClient()->RunConsoleCommand("MidFarZ 32000");
    m_pBed->Engine().GetClient()->RunConsoleCommand("OtherPlayerMidNum 30");
    ClearCalls();
    AnswerBox(1); // the light map changed: the restart notice
    dialog->m_pBtnApply->Click();
    EXPECT_EQ(m_Boxes, (std::vector<std::u16string>{Text("IDS_DLG_BOX_EFFECTIVE")}));
    EXPECT_EQ(Stored("VidEfcShadow"), 9);
    EXPECT_EQ(Stored("VidEfcOther"), 6);
    EXPECT_EQ(Stored("PbrAll"), 1);
    EXPECT_EQ(m_Recording.m_nDisplayMode, 9);
    const std::vector<std::string> expected = {
        "LightMap 1",         "GroupOffset0 0",    "GroupOffset1 1",         "GroupOffset2 1",
        "FogEnable 1",        "FarZ 32000.000000", "FogNearZ 5000.000000",   "FogFarZ 30000.000000",
        "DrawVolumeEffects 0", "DrawRefect 1",     "OtherPlayerNum 30.000000", "NpcNum 0.000000"};
    std::vector<std::string> commands = Commands();
    // The audio page's commands follow.
    commands.resize(std::min(commands.size(), expected.size()));
    EXPECT_EQ(commands, expected);
    const std::vector<CRecordedMessage> detail = Sent(EMessageRoute::ToServer, 255);
    ASSERT_EQ(detail.size(), 1u);
    logintest::CFields fields(detail[0]);
    EXPECT_EQ(fields.U32(), 255u);
    EXPECT_EQ(fields.U32(), 1u);
    EXPECT_EQ(fields.Remaining(), 0u);
    // The water surfaces take the water shader with the reflections, and
    // show as the water box says: the server hides its stand-in water
    // ({24, 0}).
    EXPECT_EQ(CSpecialFXMgr::GetInstance()->IsWaterShaderUsed(), 1u);
    EXPECT_EQ(CSpecialFXMgr::GetInstance()->IsWaterShown(), 1u);
    const std::vector<CRecordedMessage> water = Sent(EMessageRoute::ToServer, 24);
    ASSERT_EQ(water.size(), 1u);
    logintest::CFields waterFields(water[0]);
    EXPECT_EQ(waterFields.U32(), 24u);
    EXPECT_EQ(waterFields.U32(), 0u);
    // Reflections off: no water shader either.
    Toggle(effect->m_pChkReflection, false);
    dialog->m_pBtnApply->Click();
    EXPECT_EQ(CSpecialFXMgr::GetInstance()->IsWaterShaderUsed(), 0u);

    // Older shaders: water and reflection are disabled and switched off;
    // the water surfaces are left alone.
    CEffectShaderMgr::GetInstance()->ApplyShaderVersions(0xFFFE0101u, 0xFFFF0200u);
    ClearCalls();
    effect->Apply();
    EXPECT_TRUE(Sent(EMessageRoute::ToServer, 24).empty());
    commands = Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "DrawRefect 0"), commands.end());
    EXPECT_FALSE(effect->m_pChkWater->IsEnable());
    EXPECT_FALSE(effect->m_pChkReflection->IsEnable());
    // Texture detail 0 and 2.
    const struct {
        int32_t level;
        std::vector<std::string> lines;
    } textures[] = {{0, {"GroupOffset0 0", "GroupOffset1 1", "GroupOffset2 2"}},
                    {2, {"GroupOffset0 0", "GroupOffset1 0", "GroupOffset2 0"}}};
    for (const auto& t : textures) {
        effect->m_pPbrTexDetall->SetCursorProgess(t.level);
        ClearCalls();
        effect->Apply();
        commands = Commands();
        ASSERT_GE(commands.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(commands.begin() + 1, commands.begin() + 4), t.lines) << t.level;
    }
}

// Apply shows the water surfaces as the water box says and gives them the
// water shader as the reflection box says; the server hears whether its
// stand-in water is wanted ({24, 1} when the surfaces hide).
TEST_F(DlgSystOptTest, ApplyShowsTheWaterAsTheWaterBoxSays)
{
    DlgSystOpt* dialog = Load();
    ASSERT_NE(dialog, nullptr);
    PanelSystOptVideoEffect* effect = Effect();
    CEffectShaderMgr::GetInstance()->ApplyShaderVersions(0xFFFE0200u, 0xFFFF0101u);
    InstallSpecialFXService();
    GetSpecialFXService()->CreateManager();
    CSpecialFXMgr* manager = CSpecialFXMgr::GetInstance();
    ASSERT_NE(manager, nullptr);
    const struct {
        bool water, reflection;
        uint32_t shown, shader, told;
    } cases[] = {
        {true, true, 1, 1, 0},
        {true, false, 1, 0, 0},
        {false, true, 0, 1, 1},
        {false, false, 0, 0, 1},
        {true, true, 1, 1, 0}, // and back
    };
    for (const auto& c : cases) {
        Toggle(effect->m_pChkWater, c.water);
        Toggle(effect->m_pChkReflection, c.reflection);
        ClearCalls();
        dialog->m_pBtnApply->Click();
        EXPECT_EQ(manager->IsWaterShown(), c.shown) << c.water << c.reflection;
        EXPECT_EQ(manager->IsWaterShaderUsed(), c.shader) << c.water << c.reflection;
        const std::vector<CRecordedMessage> told = Sent(EMessageRoute::ToServer, 24);
        ASSERT_EQ(told.size(), 1u);
        logintest::CFields fields(told[0]);
        EXPECT_EQ(fields.U32(), 24u);
        EXPECT_EQ(fields.U32(), c.told) << c.water << c.reflection;
        EXPECT_EQ(fields.Remaining(), 0u);
        // What Apply stored is what the boxes show.
        EXPECT_EQ((Stored("VidEfcOther") & 0x2) != 0, c.water);
    }
}

TEST_F(DlgSystOptTest, AViewRangeChangeWhileFlyingWaitsForTheRevert)
{
    DlgSystOpt* dialog = Load();
    ASSERT_NE(dialog, nullptr);
    PanelSystOptVideoEffect* effect = Effect();
    effect->ApplyFlyViewRange(0);
    EXPECT_FLOAT_EQ(ConsoleValue("FarZ"), 15000.0f);
    EXPECT_TRUE(effect->IsFlyRangeLocked());
    effect->m_pPbrViewRange->SetCursorProgess(1);
    Drag(effect->m_pPbr, 3);
    dialog->m_pBtnApply->Click();
    EXPECT_FLOAT_EQ(ConsoleValue("FarZ"), 15000.0f);
    EXPECT_EQ(Stored("ViewRange"), 1);
    const std::vector<std::string> lines = m_pBed->Engine().GetConsoleLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ApplyViewRange 1"), 0);

    effect->RevertFlyViewRange();
    EXPECT_FALSE(effect->IsFlyRangeLocked());
    EXPECT_FLOAT_EQ(ConsoleValue("FarZ"), 30000.0f); // "MidFarZ" is not set: 30000
    EXPECT_FLOAT_EQ(ConsoleValue("FogNearZ"), 5000.0f);
}

TEST_F(DlgSystOptTest, SwitchingSoundOffDisablesTheSlidersAndSavesAtOnce)
{
    DlgSystOpt* dialog = Load();
    ASSERT_NE(dialog, nullptr);
    PanelSystOptAudioVoice* voice = Voice();
    voice->m_pPbrSceneMusic->SetCursorProgess(40);
    Toggle(voice->m_pChkTurnOn, false);
    for (CHUDProgressBar* slider :
         {voice->m_pPbrSceneMusic, voice->m_pPbrSceneEffect, voice->m_pPbrSpellEffect, voice->m_pPbrUIEffect})
        EXPECT_FALSE(slider->IsEnable());
    EXPECT_EQ(Commands(), (std::vector<std::string>{"SoundEnable 0"}));
    EXPECT_EQ(Stored("SoundTurnOn"), 0);
    EXPECT_EQ(Stored("SceneMusic"), 40);
    UserProfile reread;
    ASSERT_EQ(reread.Load(MachineFile().c_str()), 1);
    int value = -1;
    ASSERT_EQ(reread.GetSetting("SoundTurnOn", value), 1);
    EXPECT_EQ(value, 0);

    // Nothing previews while sound is off; on again, the values apply.
    ClearCalls();
    voice->m_pPbrSpellEffect->SetCursorProgess(30);
    RaiseEvent(voice->m_pPbrSpellEffect, sysopt::kEventValue, 30);
    EXPECT_TRUE(Commands().empty());
    Toggle(voice->m_pChkTurnOn, true);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"SoundEnable 1", "SkillVolume 30"}));
    EXPECT_TRUE(voice->m_pPbrUIEffect->IsEnable());
    ClearCalls();
    RaiseEvent(voice->m_pPbrSpellEffect, sysopt::kEventValue, 30);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"SkillVolume 30"}));
}

// The sound slider also puts sound classes 1 and 2 at full volume under
// the global one; the interface slider is the interface sounds' volume.
TEST_F(DlgSystOptTest, TheSoundAndInterfaceSlidersReachTheirVolumes)
{
    KyvSoundSampleMgr samples;
    DlgSystOpt* dialog = Load();
    ASSERT_NE(dialog, nullptr);
    PanelSystOptAudioVoice* voice = Voice();
    ASSERT_NE(g_pILTSoundMgr, nullptr);
    for (uint8_t soundClass : {uint8_t(1), uint8_t(2), uint8_t(3)})
        g_pILTSoundMgr->SetSoundClassVolume(soundClass, 0.25f);
    auto classVolume = [](uint8_t soundClass) {
        float volume = -1.0f;
        g_pILTSoundMgr->GetSoundClassVolume(soundClass, &volume);
        return volume;
    };
    voice->m_pPbrSceneEffect->SetCursorProgess(60);
    voice->m_pPbrUIEffect->SetCursorProgess(35);
    dialog->m_pBtnApply->Click();
    EXPECT_FLOAT_EQ(classVolume(1), 0.6f);
    EXPECT_FLOAT_EQ(classVolume(2), 0.6f);
    EXPECT_FLOAT_EQ(classVolume(3), 0.15f);
    EXPECT_EQ(samples.GetDefaultVolume(), 35);
    EXPECT_EQ(Stored("UISound"), 35);
    // Moving the interface slider previews at once.
    voice->m_pPbrUIEffect->SetCursorProgess(70);
    RaiseEvent(voice->m_pPbrUIEffect, sysopt::kEventValue, 70);
    EXPECT_EQ(samples.GetDefaultVolume(), 70);
}

TEST_F(DlgSystOptTest, ApplyWarnsBeforeAnythingIsSavedAfterAResolutionChange)
{
    g_pSystemSetting->SetStringList("PPI", {"800*600", "1024*768"});
    g_pSystemSetting->SetSetting("DefPPI", 0);
    g_pSystemSetting->SetSetting("PPI", 0);
    DlgSystOpt* dialog = Load();
    ASSERT_NE(dialog, nullptr);
    dialog->Show(true);
    ASSERT_EQ(Display()->m_pCbxDefinition->GetItemCount(), 2);
    Display()->m_pCbxDefinition->SetCurSel(1);
    g_pPanelSysOptGameSocial->m_pChkRejectTrade->SetCheck(1);
    int whileAsked = -1;
    std::string accountWhileAsked;
    AnswerBox(1, u"", [&] {
        UserProfile reread;
        reread.Load(MachineFile().c_str());
        reread.GetSetting("PPI", whileAsked);
        int reject = -1;
        UserProfile account;
        account.Load(m_Account.GetPath().c_str());
        accountWhileAsked = account.GetSetting("RejectTrade", reject) ? std::to_string(reject) : "none";
    });
    dialog->m_pBtnOK->Click();
    EXPECT_EQ(m_Boxes, (std::vector<std::u16string>{Text("IDS_DLG_BOX_EFFECTIVE")}));
    EXPECT_EQ(whileAsked, 0);
    EXPECT_EQ(accountWhileAsked, "none");
    EXPECT_EQ(Stored("PPI"), 1);
    EXPECT_FALSE(dialog->IsVisible());
    int reject = -1;
    UserProfile account;
    ASSERT_EQ(account.Load(m_Account.GetPath().c_str()), 1);
    ASSERT_EQ(account.GetSetting("RejectTrade", reject), 1);
    EXPECT_EQ(reject, 1);
    EXPECT_TRUE(CInviteMgr::GetInstance()->IsRejectTrade());
    CInviteMgr::GetInstance()->SetOptions(false, false, false);

    // Only the partner changed: no notice.
    dialog->Show(true);
    Toggle(Display()->m_pChkPartner, true);
    dialog->m_pBtnApply->Click();
    EXPECT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(Stored("ShowPartner01"), 1);
    EXPECT_EQ(m_Recording.m_nPartners, 1);
}

// The restart notice runs frames: the options window made anew while it
// waits is neither saved from nor hidden afterwards, whether OK was clicked
// or Enter pressed; the new window stays as it was made.
TEST_F(DlgSystOptTest, AWindowMadeAnewWhileTheRestartNoticeWaitsIsNotTouchedAfterIt)
{
    g_pSystemSetting->SetStringList("PPI", {"800*600", "1024*768"});
    g_pSystemSetting->SetSetting("DefPPI", 0);
    for (const bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "Enter" : "OK");
        g_pSystemSetting->SetSetting("PPI", 0);
        DlgSystOpt* dialog = Load();
        ASSERT_NE(dialog, nullptr);
        dialog->Show(true);
        Display()->m_pCbxDefinition->SetCurSel(1);
        DlgSystOpt* again = nullptr;
        AnswerBox(1, u"", [&] {
            GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(dialog, true);
            again = Load();
            again->Show(true);
        });
        if (enter) {
            GetWindowManager()->GetActiveScreen()->SetFocusWindow(dialog);
            m_pBed->PressKey(13);
        } else {
            dialog->m_pBtnOK->Click();
        }
        EXPECT_EQ(m_Boxes.size(), 1u);
        m_Boxes.clear();
        EXPECT_EQ(Stored("PPI"), 0);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->IsVisible());
        GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(again, true);
    }
}

TEST_F(DlgSystOptTest, CancelReloadsAndRestoreDefaultsAppliesOnlyTheSound)
{
    DlgSystOpt* dialog = Load();
    ASSERT_NE(dialog, nullptr);
    dialog->Show(true);
    // A previewed volume, then Cancel: the stored volume comes back.
    Voice()->m_pPbrSceneMusic->SetCursorProgess(15);
    RaiseEvent(Voice()->m_pPbrSceneMusic, sysopt::kEventValue, 15);
    dialog->m_pBtnCancel->Click();
    EXPECT_EQ(Voice()->m_pPbrSceneMusic->GetCursorProgess(), 80);
    EXPECT_EQ(Stored("SceneMusic"), 80);

    g_pSystemSetting->SetSetting("FxDetail", 0);
    g_pSystemSetting->SetSetting("SceneMusic", 55);
    g_pSystemSetting->SetSetting("SoundTurnOn", 0);
    g_GameOptionStore.m_nRejectTeam = 1;
    g_DefGameOptionStore.m_nRejectTeam = 0;
    dialog->Show(true);
    EXPECT_EQ(Effect()->m_pPbrFxDetall->GetCursorProgess(), 0);
    EXPECT_TRUE(g_pPanelSysOptGameSocial->m_pChkRejectTeam->GetCheck());
    ClearCalls();

    // No keeps everything.
    AnswerBox(4);
    dialog->m_pBtnDefault->Click();
    EXPECT_EQ(Effect()->m_pPbrFxDetall->GetCursorProgess(), 0);

    AnswerBox(2);
    dialog->m_pBtnDefault->Click();
    EXPECT_EQ(m_Boxes.back(), Text("IDS_DLG_SYSTOPT_BOXDEFAULT"));
    EXPECT_EQ(Effect()->m_pPbrFxDetall->GetCursorProgess(), 2);
    EXPECT_EQ(Voice()->m_pPbrSceneMusic->GetCursorProgess(), 80);
    EXPECT_FALSE(g_pPanelSysOptGameSocial->m_pChkRejectTeam->GetCheck());
    // Only the sound was applied; nothing was saved.
    const std::vector<std::string> commands = Commands();
    EXPECT_EQ(commands.front(), "SoundEnable 1");
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "LightMap 1") +
                  std::count(commands.begin(), commands.end(), "LightMap 0"),
              0);
    EXPECT_EQ(Stored("FxDetail"), 0);
    EXPECT_EQ(Stored("SceneMusic"), 55);
    EXPECT_EQ(m_Recording.m_nMask, -1);

    // Cancel brings the stored values back.
    dialog->m_pBtnCancel->Click();
    EXPECT_EQ(Effect()->m_pPbrFxDetall->GetCursorProgess(), 0);
    EXPECT_EQ(Voice()->m_pPbrSceneMusic->GetCursorProgess(), 55);
}

TEST_F(DlgSystOptTest, TheGamePagesBoxesStoresAndGuides)
{
    DlgSystOpt* dialog = Load();
    ASSERT_NE(dialog, nullptr);
    PanelSysOptGameSocial* social = g_pPanelSysOptGameSocial;
    PanelSysOptGameHead* head = g_pPanelSysOptGameHead;
    PanelSysOptGameOthers* others = g_pPanelSysOptGameOthers;
    dialog->Show(true);

    // Refusing and accepting team invitations exclude each other.
    Toggle(social->m_pChkAutoAcceptTeam, true);
    Toggle(social->m_pChkRejectTeam, true);
    EXPECT_FALSE(social->m_pChkAutoAcceptTeam->GetCheck());
    Toggle(social->m_pChkAutoAcceptTeam, true);
    EXPECT_FALSE(social->m_pChkRejectTeam->GetCheck());
    Toggle(social->m_pChkAutoAcceptTeam, false);
    EXPECT_FALSE(social->m_pChkRejectTeam->GetCheck());

    // The HP box disables its two sub-boxes, which keep their states.
    head->m_pChkPlayerHP->SetCheck(0);
    Toggle(head->m_pChkHP, false);
    EXPECT_FALSE(head->m_pChkPlayerHP->IsEnable());
    EXPECT_FALSE(head->m_pChkNPCHP->IsEnable());
    dialog->m_pBtnApply->Click();
    EXPECT_EQ(g_GameOptionStore.m_nShowHP, 4);
    EXPECT_FALSE(HeadGUIMgr::GetInstance()->m_bShowNpcHP);

    // The account profile gets the options; the character the guides.
    others->m_pChkPromptGuide->SetCheck(0);
    dialog->m_pBtnApply->Click();
    int value = -1;
    UserProfile account, character;
    ASSERT_EQ(account.Load(m_Account.GetPath().c_str()), 1);
    ASSERT_EQ(account.GetSetting("ShowHpHUD", value), 1);
    EXPECT_EQ(value, 4);
    ASSERT_EQ(character.Load(m_Character.GetPath().c_str()), 1);
    ASSERT_EQ(character.GetSetting("ShowGuide", value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(CGuideSystem::GetInstance()->IsEnabled(), 0);

    // Defaults check the guide box even though the player turned it off.
    others->LoadDefaults();
    EXPECT_TRUE(others->m_pChkPromptGuide->GetCheck());
    // A reload from the account store leaves the guide box alone.
    others->Load(g_GameOptionStore);
    EXPECT_TRUE(others->m_pChkPromptGuide->GetCheck());

    // The guide label's "no more guides".
    DlgSystOpt::DisableShowGuide(dialog);
    EXPECT_FALSE(others->m_pChkPromptGuide->GetCheck());
    EXPECT_EQ(g_ShowGuideStore.m_nShowGuide, 0);
    EXPECT_EQ(CGuideSystem::GetInstance()->IsEnabled(), 0);
    g_ShowGuideStore.m_nShowGuide = 1;
    PanelSysOptGameOthers::SyncShowGuideBox();
    EXPECT_TRUE(others->m_pChkPromptGuide->GetCheck());

    // The login's reload: the social page keeps the default's auto-accept
    // when the account profile lacks it.
    g_DefGameOptionStore.m_bAutoAcceptPresent = 1;
    g_DefGameOptionStore.m_nAutoAcceptTeam = 0;
    g_GameOptionStore.m_bAutoAcceptPresent = 0;
    g_GameOptionStore.m_nAutoAcceptTeam = 1;
    social->m_pChkAutoAcceptTeam->SetCheck(1);
    ReloadGamePages();
    EXPECT_FALSE(social->m_pChkAutoAcceptTeam->GetCheck());
}

// The quick switch key cycles the other players: models hidden, names
// hidden too, then both shown again.
TEST_F(DlgSystOptTest, TheQuickSwitchKeyCyclesTheOtherPlayers)
{
    DlgSystOpt* dialog = Load();
    ASSERT_NE(dialog, nullptr);
    PanelSystOptVideoDisplay* display = Display();
    PanelSysOptGameHead* head = g_pPanelSysOptGameHead;
    ASSERT_NE(head, nullptr);
    display->SetPlayerModelsDraw(true);
    head->SetOtherPlayers(true);
    m_Status.SetStatus(CGameStatusManage::kStatusInWorld);
    // The option pages answer the key as the module start-up binds them.
    BindSystemOptions();
    struct Unbind {
        ~Unbind() { UnbindSystemOptions(); }
    } unbind;
    const struct {
        bool models;
        bool names;
    } steps[] = {{false, true}, {false, false}, {true, true}};
    for (const auto& step : steps) {
        EXPECT_TRUE(RunHotkey(false, VK_OEM_3));
        EXPECT_EQ(display->AnyModelShown(), step.models);
        EXPECT_EQ(head->IsOtherPlayersChecked(), step.names);
        EXPECT_EQ(HeadGUIMgr::GetInstance()->GetOption(HeadGUIMgr::HEAD_SHOW_OTHERPLAYERS), step.names);
        EXPECT_EQ((m_Recording.m_nMask & 0x40) != 0, step.models);
    }
}

TEST_F(DlgSystOptTest, TheWorldEntryAppliesThePages)
{
    DlgSystOpt* dialog = Load();
    ASSERT_NE(dialog, nullptr);
    g_GameOptionStore.m_nShowChatBubble = 1;
    g_GameOptionStore.m_nLockShortcut = 1;
    g_GameOptionStore.m_nShowPower = 1;
    // The shortcut bar, whose slots the lock keeps in place, and the better
    // equipment prompt, which the power switch turns on.
    for (const char* part : {"DlgShortcutBar.xml", "DlgTypeSpell.xml", "DlgEquipCompare.xml"})
        m_pBed->WriteFile(std::string("HUD/") + part, logintest::ReadSourceFile(part));
    for (const char* part : {"Middle", "Left_Bottom", "Right_Bottom", "Left_Top", "Right_Top"})
        for (const char* size : {"", "_8X6"}) {
            const std::string layout = std::string("DlgShortcutBar_") + part + size + ".xml";
            m_pBed->WriteFile("HUD/" + layout, logintest::ReadSourceFile(layout.c_str()));
        }
    DlgShortcutBar* bar = LoadWorld<DlgShortcutBar>("DlgShortcutBar.xml");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetSlot(0), nullptr);
    ASSERT_TRUE(bar->GetSlot(0)->IsDragEnabled());
    DlgEquipCompare* prompt = LoadWorld<DlgEquipCompare>("DlgEquipCompare.xml");
    ASSERT_NE(prompt, nullptr);
    ASSERT_FALSE(prompt->IsEnabled());
    ReloadGamePages();
    ClearCalls();
    ApplyAllSettings();
    EXPECT_EQ(m_Recording.m_nMask, 79);
    EXPECT_EQ(HeadGUIMgr::GetInstance()->m_bShowBubble, 1);
    for (int32_t position : {0, 47})
        EXPECT_FALSE(bar->GetSlot(position)->IsDragEnabled()) << position;
    EXPECT_TRUE(prompt->IsEnabled());
    const std::vector<std::string> commands = Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), "LightMap 0");
    EXPECT_NE(std::find(commands.begin(), commands.end(), "SoundEnable 1"), commands.end());
}

} // namespace

// The defaults question of the window and of each page: a Yes after the
// window went (the player logged out, or the window was made anew) loads
// nothing into the pages that went and applies no sound.
TEST_F(DlgSystOptTest, AYesAfterTheWindowWentLoadsNoDefaults)
{
    enum class Gone { Logout, MadeAnew };
    const struct {
        const char* name;
        Gone gone;
    } cases[] = {{"window", Gone::Logout},   {"audio", Gone::Logout},   {"window", Gone::MadeAnew},
                 {"video", Gone::MadeAnew}, {"audio", Gone::MadeAnew}, {"game", Gone::MadeAnew}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.gone == Gone::Logout ? " logout" : " made anew"));
        DlgSystOpt* dialog = Load();
        ASSERT_NE(dialog, nullptr);
        // The sound off and quieter than its defaults: its defaults would
        // switch it on at once.
        g_pSystemSetting->SetSetting("SceneMusic", 55);
        g_pSystemSetting->SetSetting("SoundTurnOn", 0);
        dialog->Show(true);
        CHUDButton* button = dialog->m_pBtnDefault;
        const std::string page = c.name;
        if (page == "video") {
            button = g_pPanelSystOptVideo->m_pBtnDefault;
        } else if (page == "audio") {
            dialog->m_pRadAudio->SetCheck(1);
            RaiseEvent(dialog->m_pRadAudio, sysopt::kEventState, 1);
            button = g_pPanelSystOptAudio->m_pBtnDefault;
        } else if (page == "game") {
            dialog->m_pRadGame->SetCheck(1);
            RaiseEvent(dialog->m_pRadGame, sysopt::kEventState, 1);
            button = g_pPanelSysOptGame->m_pBtnDefault;
        }
        ASSERT_TRUE(button->IsVisible());
        ClearCalls();
        m_Boxes.clear();
        DlgSystOpt* anew = nullptr;
        AnswerBox(1, u"", [&] {
            if (c.gone == Gone::Logout) {
                Notify(INLMSG_S2C_PLAYER_LOGOUT);
                return;
            }
            GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(dialog, true);
            anew = LoadWorld<DlgSystOpt>("DlgSystOpt.xml");
        });
        button->Click();
        ASSERT_EQ(m_Boxes.size(), 1u);
        // The sound's defaults would be applied at once, with their commands.
        EXPECT_EQ(Commands(), std::vector<std::string>{});
        if (c.gone == Gone::MadeAnew) {
            ASSERT_NE(anew, nullptr);
            dialog = anew;
        }
        EXPECT_FALSE(dialog->IsVisible());
        GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(dialog, true);
    }
}

// The restart notice of Apply: a logout while it is up closes the window,
// and nothing is saved or applied into the window the player left.
TEST_F(DlgSystOptTest, ALogoutDuringTheRestartNoticeSavesNothing)
{
    g_pSystemSetting->SetStringList("PPI", {"800*600", "1024*768"});
    g_pSystemSetting->SetSetting("DefPPI", 0);
    g_pSystemSetting->SetSetting("PPI", 0);
    DlgSystOpt* dialog = Load();
    ASSERT_NE(dialog, nullptr);
    dialog->Show(true);
    Display()->m_pCbxDefinition->SetCurSel(1);
    ClearCalls();
    AnswerBox(1, u"", [this] { Notify(INLMSG_S2C_PLAYER_LOGOUT); });
    dialog->m_pBtnApply->Click();
    EXPECT_EQ(m_Boxes, (std::vector<std::u16string>{Text("IDS_DLG_BOX_EFFECTIVE")}));
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(Stored("PPI"), 0);
    EXPECT_EQ(Commands(), std::vector<std::string>{});
}
