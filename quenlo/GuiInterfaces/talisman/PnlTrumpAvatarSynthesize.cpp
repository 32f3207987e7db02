/*
 * Runs the avatar synthesis, in which the main talisman takes over the sub's look, with a model
 * preview that the player can turn. Filling both cards shows the sub's model and its price. Mix
 * checks levels and grades and asks the player; a Yes starts the animation and a one-shot timer,
 * which sends the request when it fires. OnSynthResult then reloads the cards and, on success,
 * clears the result area. While a turn button is held, Render rotates the previewed model. The
 * request timer belongs to the panel and is made at the first Yes.
 */
#include "PnlTrumpAvatarSynthesize.h"

#include <algorithm>
#include <cmath>

#include <DataRecords.h>

#include "AttachmentModelCache.h"
#include "CharSelRecords.h"
#include "ClientInterfaces.h"
#include "DataTemplate.h"
#include "DlgSystemPrompt.h"
#include "DlgTrumpSynthesize.h"
#include "GuiServices.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDModelPicture.h"
#include "HUDRes.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDTrumpCard.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "KyvTime.h"
#include "RecordFields.h"
#include "SpecPointers.h"
#include "TKyvMessageBox.h"
#include "TrumpRecord.h"
#include "TrumpSynthRows.h"
#include "iltclient.h"

namespace {

const char kAvatarSource[] = "GuiInterfaces\\PnlTrumpAvatarSynthesize";
const char kAvatarSprite[] = "hud\\Sprite\\TrumpSynthesize\\TrumpSynthesize_Innate.spr";
constexpr int32_t kAvatarClick = 107;
constexpr int32_t kAvatarPress = 7;
constexpr int32_t kAvatarPriceStyle = 10009;
constexpr int32_t kAvatarShortStyle = 1283;

} // namespace

// Besides the result, swap and stored experience events, this tab asks for logout and currency
// events, which OnOtherEvent handles.
PnlTrumpAvatarSynthesize::PnlTrumpAvatarSynthesize(CHUDContainer* parent)
    : CTrumpSynthPanel(parent, DlgTrumpSynthesize::TAB_AVATAR,
                       {INLMSG_TRUMP_SYNTH_RESULT, INLMSG_S2C_PLAYER_LOGOUT, kTrumpEventStoredExp,
                        INLMSG_CURRENCY_NOTIFY, INLMSG_SWAP_ITEM})
{
}

// The timer is taken out of the timer list before it is deleted, so the list isn't left with a
// pointer to freed memory. A panel that never got a Yes has no timer.
PnlTrumpAvatarSynthesize::~PnlTrumpAvatarSynthesize()
{
    if (m_pRequestTimer) {
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->Remove(m_pRequestTimer);
        delete m_pRequestTimer;
    }
}

int PnlTrumpAvatarSynthesize::OnInitPanel()
{
// Binds one control or leaves OnInitPanel with 0. #member turns the field name into text, so a
// missing main card is logged as "m_ui.m_pTpcMain". The do/while makes each use a single
// statement.
#define AVATAR_BIND(member, type, name)                                                                               \
    do {                                                                                                               \
        m_ui.member = dynamic_cast<type*>(FindChildByName(name));                                                     \
        if (!m_ui.member) {                                                                                            \
            LogLoadControlFailed("m_ui." #member, kAvatarSource, __LINE__);                                           \
            return 0;                                                                                                  \
        }                                                                                                              \
    } while (0)
    AVATAR_BIND(m_pTpcMain, CHUDTrumpCard, "DlgTrumpSynthesize_Avatar_TpcMain");
    AVATAR_BIND(m_pTpcSub, CHUDTrumpCard, "DlgTrumpSynthesize_Avatar_TpcSub");
    AVATAR_BIND(m_pBtnReset, CHUDButton, "DlgTrumpSynthesize_Avatar_BtnReset");
    AVATAR_BIND(m_pLblTitle, CHUDLabel, "DlgTrumpSynthesize_Avatar_LblTitle");
    AVATAR_BIND(m_pBtnMix, CHUDButton, "DlgTrumpSynthesize_Avatar_BtnMix");
    AVATAR_BIND(m_pMpicView, CHUDModelPicture, "DlgTrumpSynthesize_Avatar_MpicView");
    AVATAR_BIND(m_pBtnLeft, CHUDButton, "DlgTrumpSynthesize_Avatar_Btn");
    AVATAR_BIND(m_pBtnRight, CHUDButton, "DlgTrumpSynthesize_Avatar_Btn1");
    AVATAR_BIND(m_pLblPay, CHUDLabel, "DlgTrumpSynthesize_Avatar_LblPay");
    AVATAR_BIND(m_pPicSprShowBox, CHUDWindow, "DlgTrumpSynthesize_Avatar_PicSprShowBox");
    AVATAR_BIND(m_pLblExp, CHUDLabel, "DlgTrumpSynthesize_Avatar_LblExp");
#undef AVATAR_BIND
    // No null check is needed for the names here: the macro has already left the method if either
    // window was missing or not a talisman card.
    m_pCardMain = BindCard("DlgTrumpSynthesize_Avatar_TpcMain", CHUDTrumpCard::ROLE_MAIN);
    m_pCardSub = BindCard("DlgTrumpSynthesize_Avatar_TpcSub", CHUDTrumpCard::ROLE_SUB);
    // The base class works with its own button, label and animation fields, so these are set to
    // the same controls that m_ui holds.
    m_pBtnMix = m_ui.m_pBtnMix;
    m_pLabelExp = m_ui.m_pLblExp;
    m_pAnimation = m_ui.m_pPicSprShowBox;
    m_pAnimation->SetSprite(kAvatarSprite);
    m_pAnimation->SetSpriteLoop(false);
    m_pAnimation->ShowSprite(false);
    m_ui.m_pBtnMix->AddEventHandler(this, kAvatarClick, [this](CHUDMessage*) { Mix(); });
    m_ui.m_pBtnReset->AddEventHandler(this, kAvatarClick, [this](CHUDMessage*) { Reset(); });
    // The turn buttons react to the press, not the click: StartTurn prepares the turn, and Render
    // carries it on for as long as the button stays down.
    m_ui.m_pBtnLeft->AddEventHandler(this, kAvatarPress, [this](CHUDMessage*) { StartTurn(); });
    m_ui.m_pBtnRight->AddEventHandler(this, kAvatarPress, [this](CHUDMessage*) { StartTurn(); });
    // Comes last because it goes through ClearResult, which uses the bound controls without
    // checking them.
    Reset();
    return 1;
}

// False before the first Yes, when no timer exists yet, and again once the timer has been stopped.
bool PnlTrumpAvatarSynthesize::IsRequestPending() const
{
    return m_pRequestTimer && m_pRequestTimer->IsActive();
}

// Brings the button, price and view back to their empty state without touching the cards. The
// price style is put back as well, since RefreshPrice may have left the label in the style for too
// little silver.
void PnlTrumpAvatarSynthesize::ClearResult()
{
    m_ui.m_pBtnMix->Enable(false);
    m_ui.m_pLblPay->Show(false);
    m_ui.m_pLblPay->SetColorStyle(GetHUDRes()->GetColorStyle(kAvatarPriceStyle));
    // The view gives up the model before RemovePreviewModel runs, so it doesn't go on showing an
    // object that is being taken away.
    m_ui.m_pMpicView->SetModel(nullptr, false);
    RemovePreviewModel();
}

// The timer is stopped first, so a request that was confirmed but not yet sent doesn't go out for
// cards that are being emptied.
void PnlTrumpAvatarSynthesize::Reset()
{
    if (!m_ui.m_pTpcMain)
        return;
    if (m_pRequestTimer)
        m_pRequestTimer->Stop();
    EmptyCard(m_pCardMain);
    EmptyCard(m_pCardSub);
    m_pAnimation->ShowSprite(false);
    ClearResult();
}

void PnlTrumpAvatarSynthesize::OnCardCleared(CHUDTrumpCard*)
{
    ClearResult();
}

// A negative slot means an empty card. Preview and price wait for the second card, whichever of
// the two is filled first.
void PnlTrumpAvatarSynthesize::OnCardFilled(CHUDTrumpCard*)
{
    if (CardSlot(m_pCardMain) < 0 || CardSlot(m_pCardSub) < 0)
        return;
    ShowPreview();
    RefreshPrice();
}

// The model comes from the sub's item template, as the sub provides the look. If the talisman, the
// template or the model can't be had, the view keeps what it shows.
void PnlTrumpAvatarSynthesize::ShowPreview()
{
    const ItemImage* item = nullptr;
    const TrumpDetail* talisman = nullptr;
    if (!CardTalisman(m_pCardSub, item, talisman) || !g_pDataTemplate)
        return;
    const ItemTemplate* data = g_pDataTemplate->GetItemTemplate(ItemView{item}.TemplateId());
    if (!data)
        return;
    if (HOBJECT model = GetPreviewModel(data->iAttachId))
        m_ui.m_pMpicView->SetModel(model, false);
}

// False when the sub card holds no talisman, and cost is then left as the caller set it.
bool PnlTrumpAvatarSynthesize::SubCost(int64_t& cost) const
{
    const ItemImage* item = nullptr;
    const TrumpDetail* talisman = nullptr;
    if (!CardTalisman(m_pCardSub, item, talisman))
        return false;
    cost = GetAvatarSynthCost(uint32_t(TrumpRecordGrade(talisman)));
    return true;
}

void PnlTrumpAvatarSynthesize::RefreshPrice()
{
    int64_t cost = 0;
    if (!m_ui.m_pLblPay || !SubCost(cost))
        return;
    const ItemImage* mainItem = nullptr;
    const TrumpDetail* main = nullptr;
    const ItemImage* subItem = nullptr;
    const TrumpDetail* sub = nullptr;
    const bool both = CardTalisman(m_pCardMain, mainItem, main) && CardTalisman(m_pCardSub, subItem, sub);
    // The price is the sub's grade's: without a grade (the record holds no
    // aptitudes) no price is shown and the server asks what it costs.
    const bool priced = TrumpRecordGrade(sub) > 0;
    // Without a price the silver is not checked, so it can't keep the mix button off; with one,
    // too little silver both turns the button off and changes the label's style.
    const bool enough = !priced || HasEnoughSilver(int32_t(cost));
    std::u16string text;
    if (priced)
        FormatW(text, GetHUDString("IDS_TRUMPSYNTHESIZE_SPELL_LBLPAY_SILVER").c_str(),
                FormatMoney(cost, false, 0).c_str());
    m_ui.m_pLblPay->SetCaption(text);
    m_ui.m_pLblPay->Show(priced);
    m_ui.m_pLblPay->SetColorStyle(GetHUDRes()->GetColorStyle(enough ? kAvatarPriceStyle : kAvatarShortStyle));
    // The order matters: both is tested first, so the compose times are read only when each card
    // has a talisman.
    m_ui.m_pBtnMix->Enable(both && !TrumpRecord{main}.OutOfComposeTimes() && !TrumpRecord{sub}.OutOfComposeTimes() &&
                           enough);
}

// The button goes off first and comes back only if both cards still hold a talisman with compose
// times left and the silver suffices. The price text and the preview are not redone here.
void PnlTrumpAvatarSynthesize::ReloadCards()
{
    if (!m_ui.m_pBtnMix)
        return;
    m_ui.m_pBtnMix->Enable(false);
    CTrumpSynthPanel::ReloadCards();
    const ItemImage* mainItem = nullptr;
    const TrumpDetail* main = nullptr;
    const ItemImage* subItem = nullptr;
    const TrumpDetail* sub = nullptr;
    int64_t cost = 0;
    if (CardTalisman(m_pCardMain, mainItem, main) && CardTalisman(m_pCardSub, subItem, sub) && SubCost(cost))
        m_ui.m_pBtnMix->Enable(!TrumpRecord{main}.OutOfComposeTimes() && !TrumpRecord{sub}.OutOfComposeTimes() &&
                               HasEnoughSilver(int32_t(cost)));
}

void PnlTrumpAvatarSynthesize::Mix()
{
    const ItemImage* mainItem = nullptr;
    const ItemImage* subItem = nullptr;
    const TrumpDetail* main = nullptr;
    const TrumpDetail* sub = nullptr;
    if (!CardTalisman(m_pCardMain, mainItem, main) || !CardTalisman(m_pCardSub, subItem, sub))
        return;
    // Both talismans must reach the minimum level; one that is too low is enough to end the
    // attempt with a prompt.
    if (TrumpRecord{main}.Level() < kMinLevel || TrumpRecord{sub}.Level() < kMinLevel) {
        if (g_pDlgSystemPrompt)
            g_pDlgSystemPrompt->AddText(GetHUDString("IDS_TRUMPSYNTHESIZE_LEVELINSUFFICIENT_INNATE"), uint32_t(-1));
        return;
    }
    // The main's grade must be at least the sub's: grade 3 with a grade 4 sub is refused, while 4
    // with 4 goes on.
    if (TrumpRecordGrade(main) < TrumpRecordGrade(sub)) {
        ShowMessageBoxOK(this, nullptr, std::u16string(), GetHUDString("IDS_SYNTH_AVATAR_INVALID_QA"), nullptr);
        return;
    }
    const ItemTemplate* data = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(ItemView{subItem}.TemplateId()) : nullptr;
    if (!data)
        return;
    // The stored name is narrow text, so it is widened for the message. strnlen keeps the read
    // inside the field if the name has no terminator.
    std::u16string name;
    MultiByteToWide(std::string(data->szName, strnlen(data->szName, sizeof(data->szName))).c_str(), name, true);
    std::u16string text;
    FormatW(text, GetHUDString("IDS_TRUMPSYNTHESIZE_CONFIRM").c_str(), name.c_str(), TrumpRecord{sub}.Level());
    // The box stays open over frames and server messages: the answer counts
    // only for the talismans it asked about.
    m_strAskedMain.assign(ItemView{mainItem}.Key());
    m_strAskedSub.assign(ItemView{subItem}.Key());
    ShowMessageBoxOKCancel(
        this,
        [](CHUDWindow* owner, TKyvMessageBox*) {
            // The callback captures nothing, so it gets back to the panel through the owner, which
            // is the this pointer passed to the box.
            auto* panel = static_cast<PnlTrumpAvatarSynthesize*>(owner);
            const TrumpDetail* main = nullptr;
            const TrumpDetail* sub = nullptr;
            // Gives the panel's records afresh instead of relying on pointers from before the
            // question; if a card has changed, the Yes has no effect.
            if (!panel->CardsHold(panel->m_strAskedMain, panel->m_strAskedSub, main, sub))
                return;
            if (panel->m_pAnimation) {
                // Restarted before it is shown, so a second synthesis plays the animation from its
                // beginning.
                if (CHUDSprite* sprite = panel->m_pAnimation->GetSprite())
                    sprite->Restart();
                panel->m_pAnimation->ShowSprite(true);
            }
            if (g_pDlgTrumpSynthesize)
                g_pDlgTrumpSynthesize->SetBusy(1);
            // Made once and kept: later confirmations skip this block and just start the same
            // timer again. It is one-shot, so one Yes leads to one request.
            if (!panel->m_pRequestTimer) {
                panel->m_pRequestTimer = new CTimer(
                    NewTimerCallback(panel, &PnlTrumpAvatarSynthesize::OnRequestTimer), kRequestDelayMs);
                panel->m_pRequestTimer->SetOneShot(true);
                if (CTimerList* timers = CTimerList::GetInstance())
                    timers->FindOrAdd(panel->m_pRequestTimer);
            }
            panel->m_pRequestTimer->Start(true);
        },
        nullptr, std::u16string(), text, nullptr);
}

// The request goes out here, after the delay, not in the box's callback. If it can't be sent, no
// result will come to hide the animation, so it is hidden at once; otherwise it stays until
// OnSynthResult.
void PnlTrumpAvatarSynthesize::OnRequestTimer(CTimer* timer)
{
    if (timer)
        timer->Stop();
    if (!SendSynthRequest() && m_pAnimation)
        m_pAnimation->ShowSprite(false);
}

void PnlTrumpAvatarSynthesize::OnSynthResult(bool success)
{
    if (g_pDlgTrumpSynthesize) {
        g_pDlgTrumpSynthesize->RebuildTrumpList();
        g_pDlgTrumpSynthesize->SetBusy(0);
    }
    // The cards show what the bag holds now: the main talisman with its new
    // avatar stays for another look, and only the result area is cleared.
    ReloadCards();
    m_pAnimation->ShowSprite(false);
    if (!success)
        return;
    ShowMessageBoxOK(this, nullptr, std::u16string(), GetHUDString("IDS_AVATAR_SYNTH_SUCC"), nullptr);
    // Must follow ReloadCards, which may have turned the mix button on again: after a success the
    // button ends up off and the preview gone. After a failure the method has already returned, so
    // both stay for another try.
    ClearResult();
}

// Returns 1 for the two events dealt with here and 0 for others. Logout empties the tab; a
// currency change can alter whether the price is affordable, so the price and button are worked
// out again.
uint32_t PnlTrumpAvatarSynthesize::OnOtherEvent(uint32_t eventId, IMessageReader*)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGOUT: Reset(); return 1;
    case INLMSG_CURRENCY_NOTIFY: RefreshPrice(); return 1;
    default: return 0;
    }
}

// Sets the clock to now, so the first step in Render covers just the time since the press and not
// the pause since the last turn. The yaw is kept, so a new press goes on from the angle already
// reached.
void PnlTrumpAvatarSynthesize::StartTurn()
{
    m_fTurnSpeed = 1.0f;
    m_fLastTurn = Now();
    m_ui.m_pMpicView->SetCameraLocked(false);
}

int PnlTrumpAvatarSynthesize::Render(CHUDRenderMessage* message)
{
    const int result = CTrumpSynthPanel::Render(message);
    const bool left = m_ui.m_pBtnLeft && m_ui.m_pBtnLeft->IsLButtonPressed();
    const bool right = m_ui.m_pBtnRight && m_ui.m_pBtnRight->IsLButtonPressed();
    if (!left && !right)
        return result;
    const float now = Now();
    const float dt = now - m_fLastTurn;
    m_fLastTurn = now;
    // The speed starts at 1 and grows by the time held, up to the cap. A step of 0.5 right after
    // the press gives a speed of 1.5, if the cap allows it, and turns the model by 0.5 * 1.5 =
    // 0.75 radians.
    m_fTurnSpeed = std::min(m_fTurnSpeed + dt, kMaxTurnSpeed);
    // With both buttons held the two changes cancel out and the model stands still, though the
    // speed keeps growing.
    if (left)
        m_fYaw += dt * m_fTurnSpeed;
    if (right)
        m_fYaw -= dt * m_fTurnSpeed;
    HOBJECT model = m_ui.m_pMpicView ? m_ui.m_pMpicView->GetModel() : nullptr;
    if (model && g_pLTClient) {
        // A quaternion for a turn about the vertical axis, which takes half the angle: yaw 0 gives
        // (0, 0, 0, 1), no turn, and a yaw of pi gives (0, 1, 0, 0), a half turn.
        const LTRotation rotation(0.0f, std::sin(m_fYaw / 2.0f), 0.0f, std::cos(m_fYaw / 2.0f));
        g_pLTClient->SetObjectRotation(model, &rotation);
    }
    return result;
}
