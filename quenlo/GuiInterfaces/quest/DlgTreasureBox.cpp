/*
 * Runs a prize wheel from the request for a box to the collected prize. OpenBox asks the server,
 * whose answers come in through OnGameEvent and fill the slots, the prize slot and the day's
 * count. Begin starts the spinner, Render advances it and moves the highlight, Stop sets the prize
 * as target with a matching deceleration, and Take hides the window and collects. The spinner's
 * phase, m_nPrizePending and m_nCanBegin are the shared state: they tell a fresh list from a
 * running or finished spin, and SendTake clears the pending flag so that a list is collected once.
 */
#include "DlgTreasureBox.h"

#include <string>

#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgTreasurePrize.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "LoginProfiles.h"
#include "PlayerStatus.h"
#include "RouletteSpec.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SoundSamples.h"
#include "SpecPointers.h"
#include "UserProfile.h"
#include "ClientInterfaces.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kBoxEventClick = 107;
constexpr int32_t kBoxEventChanged = 109;
constexpr int32_t kBoxKeyEscape = 27;
constexpr int32_t kBoxArrivalSound = 1;
constexpr int32_t kBoxItemSlotKind = 2;
constexpr int32_t kBoxStartSlot = 0;
constexpr int32_t kBoxFirstTarget = 2;
constexpr float kBoxSpinUpTime = 3.0f;
constexpr float kBoxTopSpeed = 10.0f;
constexpr const char* kBoxHighlightSprite = "HUD\\Sprite\\DlgJudge_Process.spr";
constexpr const char* kBoxUseBagSetting = "RouUseContainer";

// The constructor and the destructor both walk this list, so an event added here is registered and
// unregistered alike. It also needs a case in OnGameEvent, which returns 0 for ids it does not
// know.
const uint32_t kBoxEvents[] = {INLMSG_ROULETTE_ITEM_LIST, INLMSG_ROULETTE_PRIZE,  INLMSG_ROULETTE_OPEN_NUM,
                               INLMSG_S2C_PLAYER_LOGIN,   INLMSG_S2C_PLAYER_LOGOUT, INLMSG_S2C_PLAYER_DEAD,
                               INLMSG_NOTIFY_GOTO_MAP};

// Gives 0 for a null reader or when fewer than 32 bits are left, so a short message is not read
// past its end.
uint32_t BoxRead32(IMessageReader* reader)
{
    return reader && reader->Size() - reader->Tell() >= 32 ? reader->ReadBits(32) : 0;
}

} // namespace

DlgTreasureBox::DlgTreasureBox() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgTreasureBox, this);
    ResetSpinner();
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kBoxEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgTreasureBox::OnGameEvent));
}

DlgTreasureBox::~DlgTreasureBox()
{
    // Another window may have claimed the global since, so it is cleared only while it still
    // points here.
    if (g_pDlgTreasureBox == this)
        g_pDlgTreasureBox = nullptr;
    // The callbacks were registered with this window as their target and must not outlive it.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kBoxEvents)
            events->Unregister(eventId, this);
}

float DlgTreasureBox::Now() const
{
    return g_pLTClient ? float(g_pLTClient->GetTime()) : 0.0f;
}

void DlgTreasureBox::ResetSpinner()
{
    m_Spinner.Reset(kBoxStartSlot, kBoxFirstTarget, kRingSize, kBoxSpinUpTime, kBoxTopSpeed);
}

// Looks the children up one after another and returns 0 at the first that is missing, which leaves
// the later pointers null. That is why the other methods test their controls before use.
int DlgTreasureBox::OnInitDialog()
{
    for (int32_t i = 0; i < kSlotCount; ++i) {
        std::string name;
        // The names run from Slot00 to Slot16; the last one, index 16, is the centre slot.
        FormatA(name, "DlgTreasureBox_Slot%02d", i);
        m_pSlots[i] = dynamic_cast<CHUDSlot*>(GetChildByName(name.c_str()));
        if (!m_pSlots[i])
            return 0;
        m_pSlots[i]->EnableDrag(false);
        m_pSlots[i]->SetDragEnable(false);
        m_pSlots[i]->SetSprite(kBoxHighlightSprite);
        m_pSlots[i]->SetSpriteLoop(true);
        m_pSlots[i]->ShowSprite(false);
    }
    m_pPicOrnament = dynamic_cast<CHUDPicture*>(GetChildByName("DlgTreasureBox_PicOrnament"));
    if (!m_pPicOrnament)
        return 0;
    m_pChkAutomataNext = dynamic_cast<CHUDCheckBox*>(GetChildByName("DlgTreasureBox_ChkAutomataNext"));
    if (!m_pChkAutomataNext)
        return 0;
    m_pChkCompleteAutomata = dynamic_cast<CHUDCheckBox*>(GetChildByName("DlgTreasureBox_ChkCompleteAutomata"));
    if (!m_pChkCompleteAutomata)
        return 0;
    m_pChkCompleteAutomata->AddEventHandler(this, kBoxEventChanged,
                                            [this](CHUDMessage*) { OnCompleteAutomataChanged(); });
    m_pRadPackage = dynamic_cast<CHUDRadioButton*>(GetChildByName("DlgTreasureBox_RadPackage"));
    if (!m_pRadPackage)
        return 0;
    m_pRadSystemStorage = dynamic_cast<CHUDRadioButton*>(GetChildByName("DlgTreasureBox_RadSystemStorage"));
    if (!m_pRadSystemStorage)
        return 0;
    m_pBtnBegin = dynamic_cast<CHUDButton*>(GetChildByName("DlgTreasureBox_BtnBegin"));
    if (!m_pBtnBegin)
        return 0;
    m_pBtnBegin->AddEventHandler(this, kBoxEventClick, [this](CHUDMessage*) { Begin(); });
    m_pBtnStop = dynamic_cast<CHUDButton*>(GetChildByName("DlgTreasureBox_BtnStop"));
    if (!m_pBtnStop)
        return 0;
    m_pBtnStop->AddEventHandler(this, kBoxEventClick, [this](CHUDMessage*) { Stop(); });
    m_pBtnTake = dynamic_cast<CHUDButton*>(GetChildByName("DlgTreasureBox_BtnTake"));
    if (!m_pBtnTake)
        return 0;
    m_pBtnTake->AddEventHandler(this, kBoxEventClick, [this](CHUDMessage*) { Take(); });
    m_pLblTodayCount = dynamic_cast<CHUDLabel*>(GetChildByName("DlgTreasureBox_LblTodayCount"));
    if (!m_pLblTodayCount)
        return 0;
    m_pBtnHelp = dynamic_cast<CHUDButton*>(GetChildByName("DlgTreasureBox_BtnHelp"));
    if (!m_pBtnHelp)
        return 0;
    m_pBtnClose = dynamic_cast<CHUDButton*>(GetChildByName("DlgTreasureBox_BtnClose"));
    if (!m_pBtnClose)
        return 0;
    m_pBtnClose->AddEventHandler(this, kBoxEventClick, [this](CHUDMessage*) { Take(); });

    // A saved choice sets both radio buttons; without one the state the buttons already have
    // decides.
    int32_t useBag = 0;
    if (g_ProfileAccount.GetSetting(kBoxUseBagSetting, useBag)) {
        m_nUseBag = useBag;
        m_pRadPackage->SetCheck(useBag != 0);
        m_pRadSystemStorage->SetCheck(useBag == 0);
    } else {
        m_nUseBag = m_pRadPackage->GetCheck();
    }
    // Kept for the logout case in OnGameEvent, which puts the check boxes and the window's
    // position back to these values.
    m_nInitialAutomataNext = m_pChkAutomataNext->GetCheck();
    m_nInitialCompleteAutomata = m_pChkCompleteAutomata->GetCheck();
    m_nInitialX = GetRect().x;
    m_nInitialY = GetRect().y;
    return 1;
}

bool DlgTreasureBox::OpenBox(int32_t bagSlot, const ItemTemplate& box)
{
    if (IsActionBlocked(kOpenAction, true))
        return false;
    // The destination follows the choice as it stood when the window was
    // made; a change of the radio buttons is saved on hiding.
    m_nDestination = m_nUseBag != 0 ? kBag : kSystemStorage;
    // ApplyPrizeList looks this template up again to fill the rewards window, so it has to be
    // stored before the server's answer arrives.
    m_nBoxTemplateId = box.nTemplateId;
    SetCaption(box.szName);
    CShellRequest(INLMSG_ROULETTE_DEST_PACK_REQUEST).U32(uint32_t(m_nDestination)).U32(uint32_t(bagSlot)).ToServer(0);
    return true;
}

void DlgTreasureBox::OpenWithItem(int32_t bagSlot, const ItemTemplate& box)
{
    if (OpenBox(bagSlot, box))
        Show(true);
}

void DlgTreasureBox::Begin()
{
    m_Spinner.m_nPhase = RouletteSpinner::kSpeedingUp;
    m_Spinner.m_fPhaseStartTime = Now();
    if (m_pBtnBegin)
        m_pBtnBegin->Enable(false);
    if (m_pBtnTake)
        m_pBtnTake->Enable(false);
    // From here on a wheel at rest means a finished spin, which AutoStep answers with Take instead
    // of Begin. ApplyPrizeList sets it back to 1.
    m_nCanBegin = 0;
    NoteHiddenWork();
    CShellRequest(INLMSG_ROULETTE_START).ToServer(0);
}

// Going from slot 3 to slot 10, the difference 7 is short and gives 38. Going from 10 to 3, the
// start becomes -7, the difference 10 and the result 25. The larger addend for differences up to 8
// keeps the wheel from stopping too abruptly: 8 gives 39, while 9 gives 24.
int32_t DlgTreasureBox::StoppingDistance(int32_t currentSlot, int32_t prizeSlot)
{
    // A turn is counted as the window's 17 slots where the ring has 16.
    if (currentSlot > prizeSlot)
        currentSlot -= kSlotCount;
    const int32_t d = prizeSlot - currentSlot;
    return d <= 8 ? d + 31 : d + 15;
}

void DlgTreasureBox::Stop()
{
    const int32_t prize = m_nPrizeSlot;
    const int32_t stopping = StoppingDistance(m_Spinner.m_nCurrentSlot, prize);
    m_Spinner.m_nStoppingDistance = stopping;
    if (prize >= 0 && prize < m_Spinner.m_nRingSize)
        m_Spinner.m_nTargetSlot = prize;
    // Uniform braking from speed v to zero over a distance d needs v * v / (2 * d). At speed 10
    // over 25 slots that is 100 / 50 = 2. The distance is at least 24 for ring slots, so the
    // divisor is not zero.
    m_Spinner.m_fAcceleration = m_Spinner.m_fSpeed * m_Spinner.m_fSpeed / (2.0f * float(stopping));
    m_Spinner.m_nPhase = RouletteSpinner::kSlowingDown;
    if (m_pBtnStop)
        m_pBtnStop->Enable(false);
    CShellRequest(INLMSG_ROULETTE_STOP).ToServer(0);
}

void DlgTreasureBox::Take(bool own)
{
    int32_t flag = 0;
    if (own && ((m_pChkAutomataNext && m_pChkAutomataNext->GetCheck()) ||
                (m_pChkCompleteAutomata && m_pChkCompleteAutomata->GetCheck())))
        flag = 1;
    // Hiding can send the take from within OnHide, which has no parameter for the flag, so the
    // flag travels in this field. It goes back to 0 at once, so that a hide from elsewhere does
    // not send the player's flag.
    m_nHideTakeFlag = flag;
    Show(false);
    m_nHideTakeFlag = 0;
    // When OnHide has already collected the prize, m_nPrizePending is 0 and SendTake sends nothing
    // more. These lines collect a prize that is still pending after the hide.
    if (m_Spinner.m_nPhase != RouletteSpinner::kAtRest)
        m_Spinner.Settle(m_nPrizeSlot);
    else if (!m_nPrizePending)
        return;
    SendTake(flag);
    if (m_pBtnTake)
        m_pBtnTake->Enable(false);
}

void DlgTreasureBox::SendTake(int32_t flag)
{
    // Take and OnHide can both get here for the same prize; the flag lets only the first call
    // reach the server.
    if (!m_nPrizePending)
        return;
    CShellRequest(INLMSG_ROULETTE_TAKE).Bits(uint32_t(flag) & 0xFF, 8).ToServer(0);
    m_nPrizePending = 0;
}

// A step time of 0 means that no automatic step is due. Ticking the box starts the delay from now,
// so AutoStep acts half a second later at the earliest; clearing it cancels a waiting step. The
// other automatic box is locked while this one is ticked.
void DlgTreasureBox::OnCompleteAutomataChanged()
{
    if (!m_pChkCompleteAutomata || !m_pChkAutomataNext)
        return;
    if (m_pChkCompleteAutomata->GetCheck()) {
        m_fAutoStepTime = Now();
        m_pChkAutomataNext->Enable(false);
    } else {
        m_fAutoStepTime = 0.0f;
        m_pChkAutomataNext->Enable(true);
    }
    NoteHiddenWork();
}

void DlgTreasureBox::Show(bool show)
{
    // Showing and hiding both reset the buttons for a new box. Stop stays disabled until Render
    // sees the wheel reach full speed.
    if (m_pBtnBegin && m_pBtnTake) {
        m_pBtnBegin->Enable(true);
        m_pBtnTake->Enable(true);
        if (m_pBtnStop)
            m_pBtnStop->Enable(false);
        if (m_pChkAutomataNext && m_pChkCompleteAutomata)
            m_pChkAutomataNext->Enable(!m_pChkCompleteAutomata->GetCheck());
    }
    CHUDScreen* screen = GetScreen();
    if (!screen) {
        CHUDDialog::Show(show);
        return;
    }
    // The through-over setting is forced on only around the base call of a hide, and the earlier
    // value is restored afterwards.
    const bool keep = IsThroughOver();
    if (!show)
        SetThroughOver(true);
    CHUDDialog::Show(show);
    SetThroughOver(keep);
    screen->BringToFront(this);
}

void DlgTreasureBox::OnKeyDown(CHUDKeyMessage* message)
{
    // Escape does not reach the base class, and the message gets this window as its handler
    // whether or not a take ran.
    if (message && message->m_Key == kBoxKeyEscape) {
        if (IsVisible())
            Take();
        message->m_pHandler = this;
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgTreasureBox::OnShow()
{
    AddPlayerStatus(kPlayerStatus);
    m_nStatusAdded = 1;
    CHUDDialog::OnShow();
}

void DlgTreasureBox::OnHide()
{
    if (m_pRadPackage) {
        g_ProfileAccount.SetSetting(kBoxUseBagSetting, m_pRadPackage->GetCheck() ? 1 : 0);
        g_ProfileAccount.Save();
    }
    // However the window was hidden, a pending prize is collected here, after a wheel still in
    // motion has been settled on the prize slot.
    if (m_nPrizePending) {
        if (m_Spinner.m_nPhase != RouletteSpinner::kAtRest)
            m_Spinner.Settle(m_nPrizeSlot);
        SendTake(m_nHideTakeFlag);
    }
    // Removed only if OnShow added it, so a hide without a matching show leaves the player's
    // status alone.
    if (m_nStatusAdded)
        RemovePlayerStatus(kPlayerStatus);
    // The rewards beside the wheel belong to it and have no close of their
    // own: they go with it.
    if (g_pDlgTreasurePrize && g_pDlgTreasurePrize->IsVisible())
        g_pDlgTreasurePrize->Show(false);
    CHUDDialog::OnHide();
    m_nStatusAdded = 0;
}

void DlgTreasureBox::FollowHighlight()
{
    const int32_t current = m_Spinner.m_nCurrentSlot;
    if (current < 0 || current >= kSlotCount || !m_pSlots[current])
        return;
    m_pSlots[current]->SetSpriteLoop(true);
    m_pSlots[current]->SetSprite(kBoxHighlightSprite);
    m_pSlots[current]->ShowSprite(true);
    // The new slot is lit before the old one is put out, and nothing is put out while the
    // highlight stays where it is. On the first move after a new list the old slot is the centre:
    // going from 16 to 0 lights slot 0 and darkens slot 16.
    if (m_nHighlightedSlot != current) {
        if (m_nHighlightedSlot >= 0 && m_nHighlightedSlot < kSlotCount && m_pSlots[m_nHighlightedSlot]) {
            m_pSlots[m_nHighlightedSlot]->SetSpriteLoop(false);
            m_pSlots[m_nHighlightedSlot]->ShowSprite(false);
        }
        m_nHighlightedSlot = current;
    }
}

int DlgTreasureBox::Render(CHUDRenderMessage* message)
{
    const float now = Now();
    // The spinner is updated first because the branches below read the phase and the event that
    // this call leaves behind.
    m_Spinner.Update(now);
    if (m_Spinner.m_nPhase != RouletteSpinner::kAtRest) {
        if (m_Spinner.m_nEvent == RouletteSpinner::kFullSpeed) {
            if (m_pBtnStop)
                m_pBtnStop->Enable(true);
            m_fAutoStepTime = now;
        }
        FollowHighlight();
    } else if (m_Spinner.m_nEvent == RouletteSpinner::kArrived) {
        if (m_pBtnTake)
            m_pBtnTake->Enable(true);
        // Restarts the delay, so that in complete automatic mode the result stays in view for half
        // a second before AutoStep takes it.
        m_fAutoStepTime = now;
        if (g_pSoundSampleMgr)
            g_pSoundSampleMgr->PlaySoundEx(kBoxArrivalSound, 0, -1, 0);
        FollowHighlight();
    }
    if (m_pChkCompleteAutomata && m_pChkCompleteAutomata->GetCheck())
        AutoStep();
    // Comes after AutoStep, which may have changed the phase or the step time that this call looks
    // at.
    NoteHiddenWork();
    return CHUDDialog::Render(message);
}

void DlgTreasureBox::NoteHiddenWork()
{
    // The state is worked out afresh from the phase, the step time and the check box, so the call
    // has to follow a change to them.
    const bool autoStepDue = m_fAutoStepTime > 0.0f && m_pChkCompleteAutomata && m_pChkCompleteAutomata->GetCheck();
    SetHiddenWork(m_Spinner.m_nPhase != RouletteSpinner::kAtRest || autoStepDue);
}

// Takes one step of the automatic cycle once the delay has passed since m_fAutoStepTime. With a
// list that arrived at 10.0, Begin runs on the first frame from 10.5 on. If full speed comes at
// 14.0, Render restarts the delay and Stop follows from 14.5. Arrival restarts it once more, and
// Take ends the cycle.
void DlgTreasureBox::AutoStep()
{
    if (m_fAutoStepTime <= 0.0f)
        return;
    const float elapsed = Now() - m_fAutoStepTime;
    if (elapsed < kAutoStepDelay)
        return;
    if (m_Spinner.m_nPhase == RouletteSpinner::kFullSpeedPhase && m_nCanBegin == 0) {
        Stop();
        m_fAutoStepTime = 0.0f;
    } else if (m_Spinner.m_nPhase == RouletteSpinner::kAtRest && m_nCanBegin == 1) {
        // The step time is left as it is: no branch matches while the wheel speeds up, and Render
        // sets a new time at full speed.
        Begin();
    } else if (m_Spinner.m_nPhase == RouletteSpinner::kAtRest && m_nCanBegin == 0) {
        Take();
        // With no step due, the cycle rests until the next prize list sets the time again.
        m_fAutoStepTime = 0.0f;
    }
}

void DlgTreasureBox::ApplyPrizeList()
{
    if (g_pRouletteSpec) {
        const std::vector<ItemBlock>& items = g_pRouletteSpec->GetPrizeItems();
        for (size_t i = 0; i < items.size() && i <= size_t(kRingSize); ++i) {
            // The first item is the centre prize, the following ones go round the ring.
            CHUDSlot* slot = m_pSlots[i == 0 ? kCentreSlot : int32_t(i) - 1];
            if (slot)
                slot->SetObject(CreateItemSlotObject(&items[i], kBoxItemSlotKind));
        }
    }
    m_fAutoStepTime = Now();
    // The prize counts as pending as soon as the list is in, so a take or a hide before any spin
    // collects it too.
    m_nPrizePending = 1;
    m_nCanBegin = 1;
    // The reset precedes NoteHiddenWork, which reads the spinner's phase.
    ResetSpinner();
    NoteHiddenWork();
    if (m_pBtnTake)
        m_pBtnTake->Enable(true);
    if (m_nHighlightedSlot >= 0 && m_nHighlightedSlot < kSlotCount && m_pSlots[m_nHighlightedSlot]) {
        m_pSlots[m_nHighlightedSlot]->SetSpriteLoop(false);
        m_pSlots[m_nHighlightedSlot]->ShowSprite(false);
    }
    m_nHighlightedSlot = kCentreSlot;
    if (m_pSlots[kCentreSlot]) {
        m_pSlots[kCentreSlot]->SetSpriteLoop(true);
        m_pSlots[kCentreSlot]->SetSprite(kBoxHighlightSprite);
    }
    const ItemTemplate* box = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(m_nBoxTemplateId) : nullptr;
    // The rewards window opens only when it has something to show for this box, with its left edge
    // on this window's right edge: at x 100 and width 300 it is placed at 400.
    if (box && g_pDlgTreasurePrize && g_pDlgTreasurePrize->FillRewards(box->iReuseD)) {
        g_pDlgTreasurePrize->SetPos(HUD_POSITION(GetRect().x + GetRect().width, GetRect().y));
        g_pDlgTreasurePrize->Show(true);
    }
}

uint32_t DlgTreasureBox::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_ROULETTE_ITEM_LIST:
        ApplyPrizeList();
        return 1;
    case INLMSG_ROULETTE_PRIZE: {
        const uint32_t number = BoxRead32(reader);
        // The number counts from 1 and matches the item's index in the list, so 5 means slot 4,
        // where ApplyPrizeList put item 5. A value outside 1 to 15, including the 0 of a short
        // message, becomes slot 0.
        m_nPrizeSlot = number >= 1 && number <= 15 ? int32_t(number) - 1 : 0;
        return 1;
    }
    case INLMSG_ROULETTE_OPEN_NUM: {
        m_nTodayOpenCount = int32_t(BoxRead32(reader));
        if (m_pLblTodayCount) {
            std::u16string text;
            FormatW(text, GetHUDString("IDS_DLGTREASUREBOX_LBLTODAYCOUNT").c_str(), m_nTodayOpenCount);
            m_pLblTodayCount->SetCaption(text);
        }
        if (g_pDlgTreasurePrize)
            g_pDlgTreasurePrize->RefreshDayCounts();
        return 1;
    }
    case INLMSG_S2C_PLAYER_LOGIN:
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        if (m_pChkAutomataNext)
            m_pChkAutomataNext->SetCheck(m_nInitialAutomataNext);
        if (m_pChkCompleteAutomata)
            m_pChkCompleteAutomata->SetCheck(m_nInitialCompleteAutomata);
        // The check box's own event does not run; the automatic steps end with it.
        OnCompleteAutomataChanged();
        SetPos(HUD_POSITION(m_nInitialX, m_nInitialY));
        // The flag is 0 here because the close is forced and not the player's own take.
        if (IsVisible())
            Take(false);
        return 1;
    case INLMSG_NOTIFY_GOTO_MAP:
    case INLMSG_S2C_PLAYER_DEAD:
        if (IsVisible())
            Take(false);
        return 1;
    default:
        return 0;
    }
}
