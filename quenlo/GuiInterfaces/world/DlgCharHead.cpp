/*
 * Runs the portrait of the player's own character: bars, name, PK mode, team mark, pet section and
 * three popup menus. The constructor registers for the events, OnInitDialog binds the controls and
 * menus, and the event handlers then read the character record anew and push it into the controls.
 * An event may come before the controls are bound, so the refresh methods test for a control
 * first. Menu choices go out as requests, and reply events such as the PK mode result update what
 * is shown. The running hang-up item is remembered here as well.
 */
#include "DlgCharHead.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <DataRecords.h>

#include "CharData.h"
#include "CharSelRecords.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientObjectRegistry.h"
#include "CMapMgr.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgClosePlayers.h"
#include "DlgPackage.h"
#include "DlgPetShortcutBar.h"
#include "GameActions.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDFactoryMgr.h"
#include "HUDInput.h"
#include "HUDLabel.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDMessageBox.h"
#include "HUDModelPicture.h"
#include "HUDPicture.h"
#include "HUDProgressBar.h"
#include "HUDRichTips.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "MiscSpec.h"
#include "MouseInput.h"
#include "PanelShortcutFunc.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "RouteFinder.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "SystemMessage.h"
#include "TKyvMessageBox.h"
#include "TeamManage.h"
#include "TeamMemberHint.h"
#include "WorldRecords.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

// A CHAR_DATA update event: 768 plus the changed field's word.
constexpr uint32_t HeadUpdateEvent(size_t offset)
{
    return CHAR_DATA::UpdateEventOf(offset);
}

constexpr uint32_t kHeadFlagOutlaw = 0x2;
// The limit itself counts: 500 takes the sinner's colour, 499 does not.
constexpr uint32_t kHeadSinLimit = 500;
constexpr int32_t kHeadNameFont = 1041;
constexpr int32_t kHeadColourOutlaw = 1252;
constexpr int32_t kHeadColourSinner = 1251;
constexpr int32_t kHeadColourPlain = 1250;
constexpr float kHeadLowHp = 0.25f;
// Stands in when the pet template's icon has no background style.
constexpr int32_t kHeadPetIconDefault = 10000;
constexpr uint32_t kHeadStatusPvpConfirm = 1030;
constexpr uint32_t kHeadTriggerDead = 302;
constexpr uint32_t kHeadTriggerDamage = 303;
constexpr uint32_t kHeadMessageNotLeader = 645;
// The first of three consecutive message ids: distribution modes 0, 1 and 2 give 640, 641 and 642.
constexpr uint32_t kHeadMessageDistribute = 640;
constexpr uint32_t kHeadMessagePvpRuleOn = 19561;
constexpr uint32_t kHeadMessagePvpRuleOff = 19562;
constexpr size_t kHeadHangupUidBytes = 72;
// HUD events of the controls: button press, click, right click, check box.
constexpr int32_t kHeadEventPress = 7;
constexpr int32_t kHeadEventClick = 107;
constexpr int32_t kHeadEventRightClick = 10;
constexpr int32_t kHeadEventCheck = 109;
// Society actions of the team menu.
constexpr int32_t kHeadActionLeave = 5;
constexpr int32_t kHeadActionDismiss = 6;
constexpr int32_t kHeadActionDistribute = 9;
constexpr int32_t kHeadActionFreeJoin = 10;

// Indexed by the distribution mode, 0 to 2, so the order of the entries matters.
const char* const kHeadDistributeKeys[] = {"IDS_MENU_TEAM_FREE_PICK", "IDS_MENU_TEAM_RAND_DIST",
                                           "IDS_MENU_TEAM_DEMAND_DIST"};

void HeadSetColour(CHUDWindow* window, int32_t style)
{
    if (window && GetHUDRes())
        window->SetColorStyle(GetHUDRes()->GetColorStyle(style));
}

// The picture takes the style when it exists; false when it does not.
bool HeadSetPicture(CHUDWindow* window, int32_t style)
{
    const HUDBGStyle* bg = GetHUDRes() ? GetHUDRes()->GetBGStyle(style) : nullptr;
    if (!window || !bg)
        return false;
    window->SetBGStyle(bg);
    return true;
}

std::u16string HeadNumDivNum(uint32_t current, uint32_t maximum)
{
    // The pattern comes from the string table; the current value is passed first, then the
    // maximum.
    std::u16string text;
    FormatW(text, GetHUDString("IDS_NUM_DIV_NUM").c_str(), current, maximum);
    return text;
}

std::u16string HeadWide(const char* text, size_t bytes)
{
    std::u16string wide;
    // The length is bounded because a name may fill its field without a terminating zero; the
    // temporary string adds the terminator the conversion needs.
    MultiByteToWide(std::string(text, strnlen(text, bytes)).c_str(), wide, true);
    return wide;
}

void HeadSetBar(CHUDProgressBar* bar, CHUDLabel* label, uint32_t current, uint32_t maximum)
{
    // The range goes in before the value, so the value is set against the new maximum. The same
    // text serves as the tooltip and, where a label is given, as its caption; the pet's bar has no
    // label.
    bar->SetProgressRange(0, int32_t(maximum), 1);
    bar->SetProgress(int32_t(current));
    const std::u16string text = HeadNumDivNum(current, maximum);
    bar->SetTipsText(text, true);
    if (label)
        label->SetCaption(text);
}

void HeadPrompt(const std::u16string& text)
{
    std::string utf8;
    WideToMultiByte(text.c_str(), utf8, true);
    // The text is passed as an argument, not as the format, so a percent sign in it is shown as it
    // is.
    CSystemMessage::GetInstance()->ShowText("%s", utf8.c_str());
}

std::u16string HeadNumber(int32_t value)
{
    std::u16string text;
    FormatW(text, u"%d", value);
    return text;
}

} // namespace

DlgCharHead::DlgCharHead() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgCharHead, this);
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_S2C_PLAYER_LOGIN, NewDatalayerCallback(this, &DlgCharHead::OnPlayerLogin));
    // A logout and the pet's removal share one handler: either way the pet section disappears.
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgCharHead::OnPetGone));
    events->Register(INLMSG_D2C_GF_DELETE, NewDatalayerCallback(this, &DlgCharHead::OnPetGone));
    events->Register(INLMSG_S2C_PLAYER_DEAD, NewDatalayerCallback(this, &DlgCharHead::OnPlayerDead));
    events->Register(INLMSG_S2C_PLAYER_DAMAGE, NewDatalayerCallback(this, &DlgCharHead::OnPlayerDamage));
    events->Register(INLMSG_NOTIFY_PVP_CONFIRM, NewDatalayerCallback(this, &DlgCharHead::OnPvpConfirm));
    events->Register(INLMSG_PVP_CONFIRM_RESPONSE, NewDatalayerCallback(this, &DlgCharHead::OnPvpConfirmResponse));
    events->Register(INLMSG_HANGUP_RESPONSE, NewDatalayerCallback(this, &DlgCharHead::OnHangupResponse));
    events->Register(INLMSG_CHAR_DATA, NewDatalayerCallback(this, &DlgCharHead::OnCharData));
    // The first full record fills the portrait as a full refresh does.
    events->Register(INLMSG_CHAR_DATA_INIT, NewDatalayerCallback(this, &DlgCharHead::OnCharDataInit));
    // The low-health warning depends on the ratio of the two values, so a change of either one
    // must trigger the check.
    for (uint32_t eventId : {HeadUpdateEvent(offsetof(CHAR_DATA, nHp)), HeadUpdateEvent(offsetof(CHAR_DATA, nMaxHp))})
        events->Register(eventId, NewDatalayerCallback(this, &DlgCharHead::OnHpChanged));
    events->Register(INLMSG_NOTIFY_TEAM_DISTRIBUTEMODE, NewDatalayerCallback(this, &DlgCharHead::OnDistributeMode));
    events->Register(INLMSG_D2C_GF_CREATE, NewDatalayerCallback(this, &DlgCharHead::OnPetCreate));
    events->Register(INLMSG_D2C_GF_UPDATE, NewDatalayerCallback(this, &DlgCharHead::OnPetUpdate));
    events->Register(INLMSG_PKMODE_SWITCH_RESULT, NewDatalayerCallback(this, &DlgCharHead::OnPkModeResult));
    events->Register(INLMSG_S2C_GUI_SERVER_PLAYER, NewDatalayerCallback(this, &DlgCharHead::OnServerPlayer));
    events->Register(HeadUpdateEvent(offsetof(CHAR_DATA, nPvpRule)), NewDatalayerCallback(this, &DlgCharHead::OnPvpRule));
}

DlgCharHead::~DlgCharHead()
{
    // Another instance may have claimed the pointer since; then it is left alone.
    if (g_pDlgCharHead == this)
        g_pDlgCharHead = nullptr;
    // This list must match the registrations in the constructor: an event left out would keep a
    // callback into a deleted window. The casts give the braces a single element type, which the
    // loop needs.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId :
             {uint32_t(INLMSG_S2C_PLAYER_LOGIN), uint32_t(INLMSG_S2C_PLAYER_LOGOUT), uint32_t(INLMSG_D2C_GF_DELETE),
              uint32_t(INLMSG_S2C_PLAYER_DEAD), uint32_t(INLMSG_S2C_PLAYER_DAMAGE), uint32_t(INLMSG_NOTIFY_PVP_CONFIRM),
              uint32_t(INLMSG_PVP_CONFIRM_RESPONSE), uint32_t(INLMSG_HANGUP_RESPONSE), uint32_t(INLMSG_CHAR_DATA),
              uint32_t(INLMSG_CHAR_DATA_INIT), HeadUpdateEvent(offsetof(CHAR_DATA, nHp)), HeadUpdateEvent(offsetof(CHAR_DATA, nMaxHp)),
              uint32_t(INLMSG_NOTIFY_TEAM_DISTRIBUTEMODE), uint32_t(INLMSG_D2C_GF_CREATE),
              uint32_t(INLMSG_D2C_GF_UPDATE), uint32_t(INLMSG_PKMODE_SWITCH_RESULT),
              uint32_t(INLMSG_S2C_GUI_SERVER_PLAYER), HeadUpdateEvent(offsetof(CHAR_DATA, nPvpRule))})
            events->Unregister(eventId, this);
    // The menus belong to this window. Deleting null does nothing, so a setup that stopped before
    // loading them is fine too.
    delete m_pMenuTeam;
    delete m_pMenuPet;
    delete m_pMenuPk;
}

// Works in a fixed order: find the controls, check them all, set their first state, attach the
// handlers, then load the menus. A missing control ends it with 0 before any handler is attached.
int DlgCharHead::OnInitDialog()
{
    auto find = [this](const char* name) { return FindChildByName(name); };
    m_pPicHair = dynamic_cast<CHUDPicture*>(find("DlgChar_Head_PicHair"));
    m_pPicFace = dynamic_cast<CHUDPicture*>(find("DlgChar_Head_Pic_Face"));
    m_pPicProfession = dynamic_cast<CHUDPicture*>(find("DlgChar_Head_Picture_Profession"));
    m_pPicTeam = dynamic_cast<CHUDPicture*>(find("DlgChar_Head_Picture_Team"));
    m_pLblTeamNum = dynamic_cast<CHUDLabel*>(find("DlgChar_Head_TeamNum"));
    m_pPicCaptain = dynamic_cast<CHUDPicture*>(find("DlgChar_Head_Picture_Captain"));
    m_pPbrHp = dynamic_cast<CHUDProgressBar*>(find("DlgChar_Head_Hp"));
    m_pPbrMp = dynamic_cast<CHUDProgressBar*>(find("DlgChar_Head_Mp"));
    m_pLblHpValue = dynamic_cast<CHUDLabel*>(find("DlgChar_Head_Value_Hp"));
    m_pLblMpValue = dynamic_cast<CHUDLabel*>(find("DlgChar_Head_Value_Mp"));
    m_pLblLevel = dynamic_cast<CHUDLabel*>(find("DlgChar_Head_LblLevel"));
    m_pLblName = dynamic_cast<CHUDLabel*>(find("DlgChar_Head_LblName"));
    m_pChkHpMpValue = dynamic_cast<CHUDCheckBox*>(find("DlgChar_Head_CheckBox_HpMp_Value"));
    m_pFrmHpMpBg = find("DlgChar_Head_Frame_HpMp_Background");
    m_pPicHpMpBgRight = dynamic_cast<CHUDPicture*>(find("DlgChar_Head_Picture_HpMp_BgRight"));
    m_pPnlPet = find("DlgChar_Head_Pet");
    m_pPicPetHead = dynamic_cast<CHUDPicture*>(find("DlgChar_Head_Pet_Head"));
    m_pPicPetPlate = dynamic_cast<CHUDPicture*>(find("DlgChar_Head_Pet_Level"));
    m_pPbrPetHp = dynamic_cast<CHUDProgressBar*>(find("DlgChar_Head_Pet_Hp"));
    m_pLblPetGrade = dynamic_cast<CHUDLabel*>(find("DlgChar_Head_Pet_Label_GradeValue"));
    m_pBtnPkMode = dynamic_cast<CHUDButton*>(find("DlgChar_Head_BtnPkMode"));
    m_pMpic = dynamic_cast<CHUDModelPicture*>(find("DlgChar_Head_Mpic"));
    m_pPicPvpSprShowBox = dynamic_cast<CHUDPicture*>(find("DlgChar_Head_PicPVPSprShowBox"));
    m_pPbrPlayerHud = dynamic_cast<CHUDProgressBar*>(find("DlgChar_Head_PbrPlayerHUD"));
    m_pPbrNpcHud = dynamic_cast<CHUDProgressBar*>(find("DlgChar_Head_PbrNpcHud"));
    m_pPicSpr = dynamic_cast<CHUDPicture*>(find("DlgChar_Head_PicSpr"));
    m_pPicPvpRule = dynamic_cast<CHUDPicture*>(find("DlgChar_Head_PicPvpRule"));
    // One row for each bound control, with the name and line to log. A control of the wrong class
    // is null after its cast and is reported like a missing one.
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pPicHair, "m_ui.m_pPicHair", __LINE__},
                 {m_pPicFace, "m_ui.m_pPicFace", __LINE__},
                 {m_pPicProfession, "m_ui.m_pPicProfession", __LINE__},
                 {m_pPicTeam, "m_ui.m_pPicTeam", __LINE__},
                 {m_pLblTeamNum, "m_ui.m_pLblTeamNum", __LINE__},
                 {m_pPicCaptain, "m_ui.m_pPicCaptain", __LINE__},
                 {m_pPbrHp, "m_ui.m_pPbrHp", __LINE__},
                 {m_pPbrMp, "m_ui.m_pPbrMp", __LINE__},
                 {m_pLblHpValue, "m_ui.m_pLblHpValue", __LINE__},
                 {m_pLblMpValue, "m_ui.m_pLblMpValue", __LINE__},
                 {m_pLblLevel, "m_ui.m_pLblLevel", __LINE__},
                 {m_pLblName, "m_ui.m_pLblName", __LINE__},
                 {m_pChkHpMpValue, "m_ui.m_pChkHpMpValue", __LINE__},
                 {m_pFrmHpMpBg, "m_ui.m_pFrmHpMpBg", __LINE__},
                 {m_pPicHpMpBgRight, "m_ui.m_pPicHpMpBgRight", __LINE__},
                 {m_pPnlPet, "m_ui.m_pPnlPet", __LINE__},
                 {m_pPicPetHead, "m_ui.m_pPicPetHead", __LINE__},
                 {m_pPicPetPlate, "m_ui.m_pPicPetPlate", __LINE__},
                 {m_pPbrPetHp, "m_ui.m_pPbrPetHp", __LINE__},
                 {m_pLblPetGrade, "m_ui.m_pLblPetGrade", __LINE__},
                 {m_pBtnPkMode, "m_ui.m_pBtnPkMode", __LINE__},
                 {m_pMpic, "m_ui.m_pMpic", __LINE__},
                 {m_pPicPvpSprShowBox, "m_ui.m_pPicPvpSprShowBox", __LINE__},
                 {m_pPbrPlayerHud, "m_ui.m_pPbrPlayerHud", __LINE__},
                 {m_pPbrNpcHud, "m_ui.m_pPbrNpcHud", __LINE__},
                 {m_pPicSpr, "m_ui.m_pPicSpr", __LINE__},
                 {m_pPicPvpRule, "m_ui.m_pPicPvpRule", __LINE__}};
    // Only the first missing control is logged.
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "DlgCharHead", bind.line);
            return 0;
        }

    m_pPicCaptain->Show(false);
    m_pPicPvpRule->Show(false);
    // The sprites are loaded while the pictures are hidden, so the refresh methods later only have
    // to show them.
    m_pPicPvpSprShowBox->SetSprite("hud\\Sprite\\head\\headpvp.spr");
    m_pPicPvpSprShowBox->Show(false);
    m_pPicSpr->SetSprite("hud\\Sprite\\PVPSpr\\PVP_shouji_01.spr");
    m_pPicSpr->Show(false);

    m_pChkHpMpValue->AddEventHandler(this, kHeadEventCheck, [this](CHUDMessage*) {
        ShowHpMpValues(m_pChkHpMpValue->GetCheck() != 0);
    });
    m_pBtnPkMode->AddEventHandler(this, kHeadEventPress, [this](CHUDMessage*) { OpenPkMenu(); });
    m_pMpic->AddEventHandler(this, kHeadEventRightClick, [this](CHUDMessage*) { OpenTeamMenu(); });
    // A click on the portrait counts as a click on the player's own object in the world.
    m_pMpic->AddEventHandler(this, kHeadEventClick, [](CHUDMessage*) {
        if (g_pLTClient)
            HandleObjectClick(g_pLTClient->GetClientObject());
    });
    m_pPicPetPlate->AddEventHandler(this, kHeadEventRightClick, [this](CHUDMessage*) { OpenPetMenu(); });
    m_pPicPetPlate->AddEventHandler(this, kHeadEventClick, [](CHUDMessage*) {
        // The pet's id is asked for at the click and not kept, because the pet can change while
        // the portrait stays. Without a pet, or without its object on this client, the click does
        // nothing.
        const uint64_t pet = g_pMiscSpec ? g_pMiscSpec->GetOwnGfId() : 0;
        if (pet && g_pClientObjectRegistry)
            if (HOBJECT object = g_pClientObjectRegistry->GetObject(pet))
                HandleObjectClick(object);
    });

    CHUDFactoryMgr* factory = GetFactoryMgr();
    m_pMenuTeam = factory->LoadMenu("MenuChar_Head.xml");
    m_pMenuPet = factory->LoadMenu("MenuHeadGF.xml");
    m_pMenuPk = factory->LoadMenu("MenuPkMode.xml");
    const struct {
        CHUDMenu* menu;
        void (DlgCharHead::*choose)(int32_t);
        bool firstDisabled;
    } menus[] = {{m_pMenuTeam, &DlgCharHead::OnTeamMenuChoice, true},
                 {m_pMenuPet, &DlgCharHead::OnPetMenuChoice, true},
                 {m_pMenuPk, &DlgCharHead::OnPkMenuChoice, false}};
    for (const auto& entry : menus) {
        // A menu that did not load is no failure: it is skipped here, and the methods that open or
        // fill it test for null.
        if (!entry.menu)
            continue;
        // Item 0 of the team and pet menus cannot be chosen; in the pet menu it carries the pet's
        // name. In the PK menu it stays a real choice.
        if (entry.firstDisabled)
            entry.menu->EnableItemByID(0, false);
        // Copied so that the handler can hold it by value: the table is local and gone by the time
        // a menu is used.
        auto choose = entry.choose;
        // The message's integer 1 is the chosen item's id. The cast relies on this event coming
        // with a notify message.
        entry.menu->AddEventHandler(this, kHUDEventMenuChoice, [this, choose](CHUDMessage* message) {
            (this->*choose)(static_cast<CHUDNotifyMessage*>(message)->GetInt(1));
        });
    }
    // The pet section stays hidden until a pet is created.
    m_pPnlPet->Show(false);
    return 1;
}

namespace {

// Uses a bar of the layout as the model for bars made elsewhere, copying its measures and frame
// settings. Without the control it returns false and leaves the target untouched.
bool HeadCopyBar(CHUDProgressBar* model, HeadBarTemplate& bar)
{
    if (!model)
        return false;
    bar.size = model->GetSize();
    bar.fillRect = model->GetFillRect();
    bar.frameMode = model->m_FrameMode;
    bar.imageBarSize = model->m_ImageBarSize;
    return true;
}

} // namespace

bool DlgCharHead::GetPlayerBarTemplate(HeadBarTemplate& bar) const
{
    return HeadCopyBar(m_pPbrPlayerHud, bar);
}

bool DlgCharHead::GetNpcBarTemplate(HeadBarTemplate& bar) const
{
    return HeadCopyBar(m_pPbrNpcHud, bar);
}

const CHAR_DATA* DlgCharHead::Record() const
{
    // Asked for at each use instead of being stored, so callers must expect null.
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

std::string DlgCharHead::OwnName() const
{
    const CHAR_DATA* record = Record();
    // Bounded by the field size, since the name may lack a terminating zero.
    return record ? std::string(record->szName, strnlen(record->szName, sizeof(record->szName)))
                  : std::string();
}

// Picks one of three looks, and the outlaw flag outranks the sin value. Flag 0x2 with sin 0 gives
// colour 1252, no flag with sin 500 gives 1251, and no flag with sin 499 gives 1250 together with
// the initial font. The caller must pass the font the label had before the first call, or the
// plain look cannot come back.
void DlgCharHead::ColorName(CHUDLabel* label, uint32_t flags, uint32_t sinValue, const HUDFontStyle* initialFont)
{
    if (!label)
        return;
    CHUDRes* res = GetHUDRes();
    if ((flags & kHeadFlagOutlaw) || sinValue >= kHeadSinLimit) {
        if (res)
            label->SetFontStyle(res->GetFontStyle(kHeadNameFont));
        label->m_bCustomShadow = true;
        HeadSetColour(label, (flags & kHeadFlagOutlaw) ? kHeadColourOutlaw : kHeadColourSinner);
        return;
    }
    label->SetFontStyle(initialFont);
    label->m_bCustomShadow = false;
    HeadSetColour(label, kHeadColourPlain);
}

bool DlgCharHead::HasGlobalVar3()
{
    uint32_t value = 0;
    // A variable that cannot be read counts the same as one that is zero.
    return g_pMiscSpec && g_pMiscSpec->GetGlobalVar(3, value) && value != 0;
}

void DlgCharHead::ShowPkMode(int32_t mode)
{
    // Only modes 0 to 3 are shown; for others the button keeps its last caption and tooltip.
    if (mode < 0 || mode > 3 || !m_pBtnPkMode)
        return;
    const std::u16string name = GetPkModeName(mode);
    m_pBtnPkMode->SetCaption(name);
    std::u16string tip;
    FormatW(tip, GetHUDString("IDS_CHARHEAD_PKMODE_FMT").c_str(), name);
    m_pBtnPkMode->SetTipsText(tip, true);
}

// Pushes the character record into the controls in one pass and does nothing while there is no
// record. The low-health warning, the team mark and the pet section are not part of it; they have
// refresh methods of their own.
void DlgCharHead::RefreshAll()
{
    const CHAR_DATA* record = Record();
    if (!record || !m_pLblName)
        return;
    HeadSetBar(m_pPbrHp, m_pLblHpValue, record->nHp, record->nMaxHp);
    HeadSetBar(m_pPbrMp, m_pLblMpValue, record->nMp, record->nMaxMp);
    m_pPicPvpSprShowBox->Show(record->nPvpStatus == 1);
    const int32_t profession = int32_t(record->nRace);
    // A picture id of 0 means there is none for this profession: the old picture stays, but the
    // tooltip below still changes.
    if (const int32_t picture = GetProfessionPictureId(profession))
        HeadSetPicture(m_pPicProfession, picture);
    m_pPicProfession->SetTipsText(GetProfessionName(profession), true);
    ShowPkMode(int32_t(record->nPkMode));
    m_pLblName->SetCaption(HeadWide(record->szName, sizeof(record->szName)));
    // The layout's font is saved once, before ColorName can replace it. Saving it at each refresh
    // would sooner or later keep the outlaw's font as the initial one.
    if (!m_bNameFontKept) {
        m_pNameFont = m_pLblName->GetFontStyle();
        m_bNameFontKept = true;
    }
    ColorName(m_pLblName, record->dwFlags, record->nSin, m_pNameFont);
    if (g_pDataTemplate) {
        const int32_t sex = int32_t(record->nSex);
        // The picture depends on sex, profession and the chosen look together; -1 means no match
        // and leaves the old picture. The hair below follows the same rule.
        const int32_t face = g_pDataTemplate->GetFacePictureId(sex, profession, record->stLook.nFace);
        if (face != -1)
            HeadSetPicture(m_pPicFace, face);
        const int32_t hair = g_pDataTemplate->GetHairPictureId(sex, profession, record->stLook.nHairStyle);
        if (hair != -1)
            HeadSetPicture(m_pPicHair, hair);
    }
    m_pLblLevel->SetCaption(HeadNumber(int32_t(record->nLevel)));
    m_pPicPvpRule->Show(record->nPvpRule == 1);
}

void DlgCharHead::CheckLowHp()
{
    const CHAR_DATA* record = Record();
    if (!record || !m_pPicSpr)
        return;
    const uint32_t maximum = record->nMaxHp;
    // The test for zero comes first and prevents a division by zero before the record has a
    // maximum. The limit itself counts as low: 25 of 100 shows the warning, 26 of 100 does not,
    // and 0 of 100 does.
    const bool low = maximum != 0 && float(record->nHp) / float(maximum) <= kHeadLowHp;
    m_pPicSpr->Show(low);
    // The picture and the sprite in it are switched together.
    m_pPicSpr->ShowSprite(low);
}

void DlgCharHead::RefreshPet()
{
    if (!m_pPnlPet || !g_pServerObjectMgr || !g_pMiscSpec || !g_pDataTemplate)
        return;
    // The pet is found by the player's own pet id. Both its live entry and its template are
    // needed; when either is missing, the section keeps what it showed.
    const NpcInfoEntry* pet = g_pServerObjectMgr->GetNpcData(g_pMiscSpec->GetOwnGfId());
    const NpcTemplate* data = pet ? g_pDataTemplate->GetNpcTemplate(pet->nTemplateId) : nullptr;
    if (!data)
        return;
    HeadSetBar(m_pPbrPetHp, nullptr, pet->nHp, pet->nMaxHp);
    const CHAR_DATA* record = Record();
    // The pet's grade is capped by the player's level: a player of level 30 with a pet of level 45
    // sees 30. Without a record the template's level stands alone.
    const int32_t own = record ? int32_t(record->nLevel) : data->iLevel;
    m_pLblPetGrade->SetCaption(HeadNumber(std::min(own, data->iLevel)));
    if (!HeadSetPicture(m_pPicPetHead, data->iIconId))
        HeadSetPicture(m_pPicPetHead, kHeadPetIconDefault);
    const std::u16string name = HeadWide(pet->szName, sizeof(pet->szName));
    // Item 0 of the menu serves as its title and follows the pet's name.
    if (m_pMenuPet)
        if (CHUDMenuItem* item = m_pMenuPet->FindItem(0))
            m_pMenuPet->SetItemCaption(item, name);
    m_pPicPetPlate->SetTipsText(name, true);
}

void DlgCharHead::RefreshTeam()
{
    if (!m_pLblTeamNum)
        return;
    // The mark and the number are cleared before the checks, so they do not linger when the record
    // or the team data is gone.
    m_pPicCaptain->Show(false);
    m_pLblTeamNum->SetCaption(std::u16string());
    if (!Record() || !g_pTeamManage)
        return;
    // The player is added to the others who are online, so a player alone counts as 1.
    const int32_t members = g_pTeamManage->CountOnlineOthers() + 1;
    // Null outside the sizes it lists: the label's old tooltip goes too.
    m_pLblTeamNum->SetTips(tips::CreateTeamSizeTip(members), true);
    m_pPicCaptain->Show(g_pTeamManage->IsPlayerLeader());
    // With nobody else online there is no number, and the portrait loses the hint about the team
    // menu.
    if (members < 2) {
        m_pMpic->SetTipsText(std::u16string(), false);
        return;
    }
    char key[32];
    // Three members online give the key "IDS_NUM_3".
    std::snprintf(key, sizeof(key), "IDS_NUM_%d", int(members));
    m_pLblTeamNum->SetCaption(GetHUDString(key));
    m_pMpic->SetTipsText(GetHUDString("IDS_CHARHEAD_TEAM_HINT"), true);
}

void DlgCharHead::ShowHpMpValues(bool show)
{
    // The casts give the list one element type. The bars themselves stay visible; only the frame
    // and the two number labels are switched.
    for (CHUDWindow* window : {m_pFrmHpMpBg, static_cast<CHUDWindow*>(m_pLblHpValue),
                               static_cast<CHUDWindow*>(m_pLblMpValue)})
        if (window)
            window->Show(show);
}

bool DlgCharHead::IsHangupItem(const char* key) const
{
    // An empty stored key means that no hang-up runs, so it must not match anything.
    return !m_strHangupKey.empty() && key && m_strHangupKey == key;
}

int64_t DlgCharHead::GetHangupRemaining() const
{
    if (m_strHangupKey.empty())
        return 0;
    const int64_t now = g_pSystemInfoSpec ? int64_t(g_pSystemInfoSpec->GetServerTime() / 1000) : 0;
    // Start, duration and now are all in units of the server time divided by 1000. A start of 1000
    // with a duration of 600 leaves 150 at 1450, and from 1600 on the result stays 0 instead of
    // going negative.
    return std::max<int64_t>(0, m_nHangupStart + m_nHangupDuration - now);
}

// Hides dismissal and free join from members who do not lead. The distribution items stay visible;
// OnTeamMenuChoice turns them down instead.
void DlgCharHead::UpdateLeaderItems()
{
    if (!m_pMenuTeam)
        return;
    const bool leader = g_pTeamManage && g_pTeamManage->IsPlayerLeader();
    m_pMenuTeam->ShowItemByID(kCharHeadItemDismiss, leader);
    m_pMenuTeam->ShowItemByID(kCharHeadItemFreeJoin, leader);
}

void DlgCharHead::OpenTeamMenu()
{
    // Without a team there is nothing to choose, so the menu does not open.
    if (!m_pMenuTeam || !g_pTeamManage || g_pTeamManage->GetMemberCount() == 0)
        return;
    if (CHUDMenuItem* item = m_pMenuTeam->FindItem(kCharHeadItemName)) {
        const std::string own = OwnName();
        m_pMenuTeam->SetItemCaption(item, HeadWide(own.c_str(), own.size()));
    }
    // Leadership and the free-join state may have changed since the last time, so both are brought
    // up to date right before the menu opens.
    UpdateLeaderItems();
    if (CHUDMenuItem* item = m_pMenuTeam->FindItem(kCharHeadItemFreeJoin))
        m_pMenuTeam->SetItemCaption(item, GetHUDString(g_pTeamManage->IsFreeJoinOpen()
                                                           ? "IDS_MENU_CHAR_HEAD_FREEJOIN_OPENING"
                                                           : "IDS_MENU_CHAR_HEAD_FREEJOIN_CLOSED"));
    m_pMenuTeam->Popup(GetHUDCursorPos(), m_pMpic);
}

void DlgCharHead::OpenPetMenu()
{
    if (m_pMenuPet)
        m_pMenuPet->Popup(GetHUDCursorPos(), m_pPicPetPlate);
}

void DlgCharHead::OpenPkMenu()
{
    if (!m_pMenuPk || !m_pBtnPkMode)
        return;
    const HUD_RECT button = m_pBtnPkMode->GetScreenRect();
    // Opens under the button and not at the cursor: a button at y 40 with height 20 puts the menu
    // at y 60.
    m_pMenuPk->Popup(HUD_POSITION(button.x, button.y + button.height), m_pBtnPkMode);
}

void DlgCharHead::OnTeamMenuChoice(int32_t item)
{
    const bool leader = g_pTeamManage && g_pTeamManage->IsPlayerLeader();
    const bool leaderOnly = item == kCharHeadItemDismiss || item == kCharHeadItemFreePick ||
                            item == kCharHeadItemRandom || item == kCharHeadItemOnDemand;
    // Checked again at the choice, because the lead can pass to another member while the menu is
    // open.
    if (leaderOnly && !leader) {
        CSystemMessage::GetInstance()->ShowById(kHeadMessageNotLeader);
        return;
    }
    // Copied before a box is shown, so that the request does not depend on the record after the
    // wait.
    const std::string own = OwnName();
    // A yes counts while the portrait that asked shows.
    CHUDBoxOwner owner(this);
    // The box waits for the answer, and the portrait can be hidden meanwhile. The owner is
    // therefore asked last, after the yes; a no skips that question.
    auto confirmed = [&owner](const char* key) {
        return CHUDMessageBox::Show(GetHUDString(key), GetHUDString("IDS_PLEASE_CONFIRM"),
                                    kHUDMessageBoxYes | kHUDMessageBoxNo) == kHUDMessageBoxYes &&
               owner.Shown();
    };
    switch (item) {
    case kCharHeadItemDismiss:
        if (confirmed("IDS_TEAM_DISMISS"))
            SendSocietyAction(kHeadActionDismiss, own.c_str(), 0, "");
        break;
    case kCharHeadItemLeave:
        if (confirmed("IDS_TEAM_LEAVE"))
            SendSocietyAction(kHeadActionLeave, own.c_str(), 0, "");
        break;
    case kCharHeadItemFreeJoin:
        // Sends the opposite of the present state, 0 when free join is open and 1 when it is
        // closed, without asking first.
        SendSocietyAction(kHeadActionFreeJoin, "", g_pTeamManage && g_pTeamManage->IsFreeJoinOpen() ? 0 : 1, "");
        break;
    case kCharHeadItemFreePick:
    case kCharHeadItemRandom:
    case kCharHeadItemOnDemand:
        // The mode sent is the item's distance from the free-pick item, which itself gives 0. The
        // three item ids must therefore stay consecutive and in the order of the modes.
        SendSocietyAction(kHeadActionDistribute, own.c_str(), item - kCharHeadItemFreePick, "");
        break;
    default: break;
    }
}

void DlgCharHead::OnPetMenuChoice(int32_t item)
{
    // Item 1, the dismissal, is the only one that acts.
    if (item != 1)
        return;
    // The pet asked about: the answer dismisses it only while it is still
    // the player's, and only while the portrait that asked shows.
    const uint64_t pet = g_pMiscSpec ? g_pMiscSpec->GetOwnGfId() : 0;
    CHUDBoxOwner owner(this);
    if (CHUDMessageBox::Show(GetHUDString("IDS_GF_DISMISS"), GetHUDString("IDS_PLEASE_CONFIRM"),
                             kHUDMessageBoxYes | kHUDMessageBoxNo) != kHUDMessageBoxYes ||
        !owner.Shown())
        return;
    const bool stillThere = pet != 0 && g_pMiscSpec && g_pMiscSpec->GetOwnGfId() == pet && g_pServerObjectMgr &&
                            g_pServerObjectMgr->GetNpcData(pet);
    if (stillThere && g_pDlgPetShortcutBar)
        g_pDlgPetShortcutBar->Dismiss();
}

void DlgCharHead::OnPkMenuChoice(int32_t item)
{
    // The item's id is used directly as the PK mode. Negative ids are kept out because the cast
    // would turn them into huge numbers.
    if (g_pPanelShortcutFunc && item >= 0)
        g_pPanelShortcutFunc->CyclePkMode(true, uint32_t(item));
}

uint32_t DlgCharHead::OnPlayerLogin(uint32_t, IMessageReader*)
{
    // Takes the event without acting on it; the character data events fill the portrait.
    return 1;
}

uint32_t DlgCharHead::OnPetGone(uint32_t, IMessageReader*)
{
    // Only hides the section; OnPetCreate shows it again and refreshes its contents.
    if (m_pPnlPet)
        m_pPnlPet->Show(false);
    return 1;
}

uint32_t DlgCharHead::OnPlayerDead(uint32_t, IMessageReader*)
{
    TriggerStatusRule(kHeadTriggerDead);
    return 1;
}

uint32_t DlgCharHead::OnPlayerDamage(uint32_t, IMessageReader*)
{
    TriggerStatusRule(kHeadTriggerDamage);
    return 1;
}

uint32_t DlgCharHead::OnPvpConfirm(uint32_t, IMessageReader*)
{
    // The player is halted before the question appears.
    if (CPlayerController* controller = CPlayerController::GetInstance())
        controller->StopMove();
    // Builds the handlers of both buttons, which differ only in the value sent: 2 for OK and 0 for
    // cancel. They capture that value alone and not the window.
    auto answer = [](uint8_t value) {
        return [value](CHUDWindow*, TKyvMessageBox*) {
            CShellRequest(INLMSG_C2S_PVP_CONFIRM).Bits(value, 8).ToServer(0);
            // The status lasts from the player's answer until the server's response, where
            // OnPvpConfirmResponse removes it.
            AddPlayerStatus(kHeadStatusPvpConfirm);
        };
    };
    ShowMessageBoxOKCancel(this, answer(2), answer(0), GetEmptyHUDText(), GetHUDString("IDS_PVP_CONFIRM"),
                           GetWindowManager()->FindScreen(kScreenWorld));
    return 1;
}

uint32_t DlgCharHead::OnPvpConfirmResponse(uint32_t, IMessageReader*)
{
    RemovePlayerStatus(kHeadStatusPvpConfirm);
    return 1;
}

uint32_t DlgCharHead::OnHangupResponse(uint32_t, IMessageReader* reader)
{
    // Cleared first, so any response other than a successful start also ends the hang-up
    // remembered so far.
    m_strHangupKey.clear();
    m_nHangupStart = 0;
    m_nHangupDuration = 0;
    if (!reader)
        return 1;
    char uid[kHeadHangupUidBytes] = {};
    // The fields must be read in the order they were written: the item's uid, then a 32-bit
    // result.
    reader->ReadString(uid, sizeof(uid));
    const uint32_t result = reader->ReadBits(32);
    const std::string itemUid(uid, strnlen(uid, sizeof(uid)));
    const ItemImage* item = FindBagItemByUid(itemUid.c_str());
    // An item that is no longer in the bag leaves the hang-up cleared and nothing to refresh.
    if (!item)
        return 1;
    if (result == 1) {
        // The instance's own key, not its template's name: the item tooltip
        // asks with the key, and two tickets of one kind are told apart.
        m_strHangupKey = std::string(CItemDAO::ItemKeyText(*item));
        m_nHangupStart = g_pSystemInfoSpec ? int64_t(g_pSystemInfoSpec->GetServerTime() / 1000) : 0;
        m_nHangupDuration = int64_t(item->nHangUpTime);
    } else if (result == 3) {
        // Result 3 starts nothing; it shows the player the place that belongs to the item.
        ShowHangupPlace(item->nTemplateId);
    }
    // The item's tooltip shows the hang-up time.
    if (g_pDlgPackage)
        if (CHUDSlot* slot = g_pDlgPackage->FindSlot(int32_t(item->bySlot)))
            slot->RefreshTips();
    return 1;
}

// Follows a chain from the item's template to a key word, from there to a map, and then to a
// position on it. It gives up quietly when the item or the key word is unknown.
void DlgCharHead::ShowHangupPlace(uint32_t itemTemplateId)
{
    const ItemTemplate* data = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(itemTemplateId) : nullptr;
    // For these items the template's iReuseC field holds the id of the key word that names the
    // place.
    const KeyWord* place = data ? g_pDataTemplate->GetKeyWord(uint32_t(data->iReuseC)) : nullptr;
    if (!place)
        return;
    CMapMgr* maps = CMapMgr::GetInstance();
    maps->ShowBigMap(1, g_pDataTemplate->GetMapData(GetNpcMapForPlayer(*place)));
    // A place without a position still opens the map, only without a marker.
    if (!HasNpcSpot(*place))
        return;
    maps->ShowHangupMarker(GetNpcRandomPosition(*place));
}

uint32_t DlgCharHead::OnCharData(uint32_t, IMessageReader*)
{
    RefreshAll();
    return 1;
}

uint32_t DlgCharHead::OnCharDataInit(uint32_t, IMessageReader*)
{
    RefreshAll();
    CheckLowHp();
    return 1;
}

uint32_t DlgCharHead::OnHpChanged(uint32_t, IMessageReader*)
{
    // Updates the warning only; the bars are filled by RefreshAll.
    CheckLowHp();
    return 1;
}

uint32_t DlgCharHead::OnDistributeMode(uint32_t, IMessageReader* reader)
{
    if (!reader)
        return 1;
    // The new mode comes first in the message, the previous one second.
    const int32_t mode = int32_t(reader->ReadBits(32));
    const int32_t previous = int32_t(reader->ReadBits(32));
    m_nDistributeMode = mode;
    UpdateLeaderItems();
    // Keeps the index into kHeadDistributeKeys within its three entries. A mode outside them is
    // still stored above, but it changes neither the caption nor the chat.
    if (mode < 0 || mode > 2)
        return 1;
    if (m_pMenuTeam)
        if (CHUDMenuItem* item = m_pMenuTeam->FindItem(kCharHeadItemDistribute))
            m_pMenuTeam->SetItemCaption(item, GetHUDString(kHeadDistributeKeys[mode]));
    // The message appears only on a real change, so a repeated notice of the same mode stays
    // silent. Mode 2 after mode 0 shows message 642.
    if (mode != previous)
        CSystemMessage::GetInstance()->ShowById(kHeadMessageDistribute + uint32_t(mode));
    return 1;
}

uint32_t DlgCharHead::OnPetCreate(uint32_t, IMessageReader*)
{
    // The section is shown even if the pet's data is not there yet; RefreshPet then changes
    // nothing, and a later update event fills it in.
    if (m_pPnlPet)
        m_pPnlPet->Show(true);
    RefreshPet();
    return 1;
}

uint32_t DlgCharHead::OnPetUpdate(uint32_t, IMessageReader*)
{
    RefreshPet();
    return 1;
}

uint32_t DlgCharHead::OnPkModeResult(uint32_t, IMessageReader* reader)
{
    if (!reader)
        return 1;
    // The result precedes the mode. Only result 0 changes the button; 2 and 3 tell the player why
    // the mode was not switched, and other results pass without a word.
    const uint32_t result = reader->ReadBits(32);
    const int32_t mode = int32_t(reader->ReadBits(32));
    switch (result) {
    case 0:
        ShowPkMode(mode);
        if (mode >= 0 && mode <= 3)
            HeadPrompt(GetPkModeName(mode));
        break;
    case 2: HeadPrompt(GetHUDString("IDS_DLG_SHORTCUT_PKMODE_AREA")); break;
    case 3: HeadPrompt(GetHUDString("IDS_DLG_SHORTCUT_PKMODE_SERVER_CONTROL")); break;
    default: break;
    }
    return 1;
}

uint32_t DlgCharHead::OnServerPlayer(uint32_t, IMessageReader* reader)
{
    // The object is read only when unread data is left in the message; otherwise the model stays
    // as it was.
    if (m_pMpic && reader && reader->Size() > reader->Tell())
        m_pMpic->SetModel(reader->ReadObject(), true);
    return 1;
}

uint32_t DlgCharHead::OnPvpRule(uint32_t, IMessageReader*)
{
    const CHAR_DATA* record = Record();
    // A missing record counts as switched off. The message is shown even when the picture is not
    // bound yet.
    const bool on = record && record->nPvpRule == 1;
    CSystemMessage::GetInstance()->ShowById(on ? kHeadMessagePvpRuleOn : kHeadMessagePvpRuleOff);
    if (m_pPicPvpRule)
        m_pPicPvpRule->Show(on);
    return 1;
}
