/*
 * Shows another player's equipment in answer to events from the data layer. The observer response
 * makes the dialog read the viewed character from the player view spec, set the caption and VIP
 * marks, refresh the equipment page and show itself if that page reports content. The character
 * model comes in a separate event and is handed on to the page. Logout hides the dialog, while
 * entering a world hides it and asks for the same player again.
 */
#include "DlgPlayerView.h"

#include <cstring>
#include <string>

#include <DataRecords.h>

#include "CharRecords.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "DlgPlayerHint.h"
#include "GameActions.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "PanelPlayerViewEquipment.h"
#include "PlayerViewSpec.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kViewEventClick = 107;
constexpr int32_t kViewEventRadio = 109;

// The viewed character's fields by byte offset.
constexpr size_t kViewName = 152;
constexpr size_t kViewNameBytes = 64;

// An object id of 0 marks a record that holds no character.
bool ViewHasCharacter(const ObserverCharInfoEntry& record)
{
    return record.nObjectId != 0;
}

// The text may use all 64 bytes with no terminator, so its length is bounded by the field; the
// assertion breaks the build if the field's size changes.
std::string ViewName(const ObserverCharInfoEntry& record)
{
    static_assert(sizeof(record.szText3) == kViewNameBytes);
    return std::string(record.szText3, strnlen(record.szText3, sizeof(record.szText3)));
}

// Puts the title's colour as the picture's look with the tooltip at x on
// its own row; false when the title has no template.
bool ViewPlaceVip(CHUDPicture* picture, uint32_t titleId, const char* tipKey, int32_t x)
{
    // Without a template the picture is left untouched, so it stays hidden as RefreshVipPictures
    // set it, and the false result tells the caller that no room was taken.
    const TitleTemplate* title = g_pDataTemplate ? g_pDataTemplate->GetTitleTemplate(titleId) : nullptr;
    if (!title)
        return false;
    if (GetHUDRes())
        picture->SetBGStyle(GetHUDRes()->GetBGStyle(int32_t(title->nColor)));
    picture->SetTipsText(GetHUDString(tipKey), true);
    picture->SetPos(HUD_POSITION(x, picture->GetPos().y));
    picture->Show(true);
    return true;
}

} // namespace

DlgPlayerView::DlgPlayerView() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgPlayerView, this);
    Datalayer* events = Datalayer::GetInstance();
    // Each event registered here has to be in the destructor's list as well, or the data layer
    // would keep a callback to a deleted dialog.
    events->Register(INLMSG_OBSERVER_RESPONSE, NewDatalayerCallback(this, &DlgPlayerView::OnObserverResponse));
    events->Register(INLMSG_S2C_GUI_PLAYERVIEW, NewDatalayerCallback(this, &DlgPlayerView::OnPlayerModel));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgPlayerView::OnPlayerLogout));
    events->Register(INLMSG_C2C_ENTER_WORLD, NewDatalayerCallback(this, &DlgPlayerView::OnEnterWorld));
}

DlgPlayerView::~DlgPlayerView()
{
    if (g_pDlgPlayerView == this)
        g_pDlgPlayerView = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : {uint32_t(INLMSG_OBSERVER_RESPONSE), uint32_t(INLMSG_S2C_GUI_PLAYERVIEW),
                                 uint32_t(INLMSG_S2C_PLAYER_LOGOUT), uint32_t(INLMSG_C2C_ENTER_WORLD)})
            events->Unregister(eventId, this);
}

int DlgPlayerView::OnInitDialog()
{
    m_pBtnHelp = dynamic_cast<CHUDButton*>(FindChildByName("DlgPlayerView_BtnHelp"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgPlayerView_BtnClose"));
    m_pRadEquipment = dynamic_cast<CHUDRadioButton*>(FindChildByName("DlgPlayerView_RadEquipment"));
    m_pRadTrump = dynamic_cast<CHUDRadioButton*>(FindChildByName("DlgPlayerView_RadTrump"));
    m_pPicPlxVip = dynamic_cast<CHUDPicture*>(FindChildByName("DlgPlayerView_PlxVipPic"));
    m_pPicGameVip = dynamic_cast<CHUDPicture*>(FindChildByName("DlgPlayerView_GameVipPic"));
    m_pVipPosFlag = FindChildByName("DlgPlayerView_VipPosFlag");
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pBtnHelp, "m_ui.m_pBtnHelp", __LINE__},
                 {m_pBtnClose, "m_ui.m_pBtnClose", __LINE__},
                 {m_pRadEquipment, "m_ui.m_pRadEquipment", __LINE__},
                 {m_pRadTrump, "m_ui.m_pRadTrump", __LINE__},
                 {m_pPicPlxVip, "m_ui.m_pPlxVipPic", __LINE__},
                 {m_pPicGameVip, "m_ui.m_pGameVipPic", __LINE__},
                 {m_pVipPosFlag, "m_ui.m_pVipPosFlag", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "DlgPlayerView", bind.line);
            return 0;
        }
    // The page deletes itself from this dialog when its layout fails.
    m_pEquipment = LoadPanelUi<PanelPlayerViewEquipment>("DlgPlayerView_Equipment.xml", this);
    if (!m_pEquipment)
        return 0;

    m_pBtnHelp->AddEventHandler(this, kViewEventClick, [this](CHUDMessage*) { ShowHelp(); });
    m_pBtnClose->AddEventHandler(this, kViewEventClick, [this](CHUDMessage*) { Close(); });
    // Both radio buttons share one handler that reads the equipment button's state, so the result
    // does not depend on which of the two reports first. Choosing the other button just hides the
    // equipment page.
    for (CHUDRadioButton* radio : {m_pRadEquipment, m_pRadTrump})
        radio->AddEventHandler(this, kViewEventRadio,
                               [this](CHUDMessage*) { m_pEquipment->Show(m_pRadEquipment->GetCheck() != 0); });
    m_pPicPlxVip->Show(false);
    m_pPicGameVip->Show(false);
    return 1;
}

void DlgPlayerView::OnHide()
{
    CHUDDialog::OnHide();
    // The rotation is reset only when the equipment page is the one showing.
    if (m_pEquipment && m_pEquipment->IsVisible())
        m_pEquipment->ResetRotation();
}

void DlgPlayerView::ShowHelp()
{
    // Only the first child that passes the test is asked for a HelpID; if it has none, no help
    // opens.
    CHUDWindow* page = FindChildIf([](CHUDWindow* window, void*) { return IsVisiblePanel(window); }, nullptr);
    int32_t topic = 0;
    if (page && page->GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

void DlgPlayerView::RefreshVipPictures()
{
    // Both marks are hidden first, so marks of the player viewed before do not stay when the spec
    // is absent, the record is empty or a title has no template.
    m_pPicPlxVip->Show(false);
    m_pPicGameVip->Show(false);
    if (!g_pPlayerViewSpec)
        return;
    const ObserverCharInfoEntry& record = g_pPlayerViewSpec->GetViewedCharInfo();
    if (!ViewHasCharacter(record))
        return;
    // The marks are laid out from the flag's x. With the flag at 100 and a first picture 24 wide,
    // the second goes to 124; if the first is not placed, width stays 0 and the second takes 100.
    const int32_t x = m_pVipPosFlag->GetPos().x;
    int32_t width = 0;
    if (ViewPlaceVip(m_pPicPlxVip, ObservedCharValues::From(record).nPlatformVipTitleId, "IDS_TITLE_TIPS_PELLIXVIP", x))
        width = m_pPicPlxVip->GetSize().width;
    ViewPlaceVip(m_pPicGameVip, ObservedCharValues::From(record).nGameVipTitleId, "IDS_TITLE_TIPS_GAMEVIP", x + width);
}

uint32_t DlgPlayerView::OnObserverResponse(uint32_t, IMessageReader*)
{
    if (!m_pEquipment || !g_pPlayerViewSpec)
        return 1;
    // Cleared first, so an empty record does not leave the former player's name in the caption.
    SetCaption(std::u16string());
    const ObserverCharInfoEntry& record = g_pPlayerViewSpec->GetViewedCharInfo();
    if (ViewHasCharacter(record)) {
        std::u16string name;
        MultiByteToWide(ViewName(record).c_str(), name, true);
        std::u16string caption;
        FormatW(caption, GetHUDString("IDS_DLG_PROPERTY_CAPTION").c_str(), name,
                GetProfessionName(ObservedCharValues::From(record).nRace));
        SetCaption(caption);
    }
    RefreshVipPictures();
    // The page's result decides visibility both ways: a response with nothing to show also hides a
    // dialog that was open. The stars are started only after the dialog is shown.
    const bool shown = m_pEquipment->Refresh();
    Show(shown);
    if (shown)
        m_pEquipment->ShowStars();
    return 1;
}

uint32_t DlgPlayerView::OnPlayerModel(uint32_t, IMessageReader* reader)
{
    if (m_pEquipment && reader)
        m_pEquipment->SetModel(reader->ReadObject());
    return 1;
}

uint32_t DlgPlayerView::OnPlayerLogout(uint32_t, IMessageReader*)
{
    Show(false);
    return 1;
}

uint32_t DlgPlayerView::OnEnterWorld(uint32_t, IMessageReader*)
{
    // A hidden dialog has no view to renew, so no request is spent on it.
    if (!IsVisible())
        return 1;
    Show(false);
    // The name comes from the record still held by the spec. The request passes the same
    // three-second limit as any other, so soon after the last one it ends in the wait prompt and
    // the dialog stays hidden.
    if (g_pPlayerViewSpec)
        RequestViewPlayer(ViewName(g_pPlayerViewSpec->GetViewedCharInfo()).c_str());
    return 1;
}
