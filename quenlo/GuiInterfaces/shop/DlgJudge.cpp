/*
 * Shows an appraised item with its possible outcomes and animates the wheel that picks one. Server
 * events drive it: the item list resets, fills and shows the window, and a separate message names
 * the slot to stop on. Retry starts the spin and Render advances it frame by frame through
 * speeding up, cruising and slowing down, with m_nPhase as the shared state. Taking the result or
 * hiding the window sends the take request, and hiding also returns the wheel to idle.
 */
#include "DlgJudge.h"

#include <cmath>
#include <cstring>
#include <string>

#include "ClientInterfaces.h"
#include "DAOPartner.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "DlgRichMessageBox.h"
#include "HUDButton.h"
#include "HeldItem.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "PlayerStatus.h"
#include "RewardTips.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "TrumpSpec.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kJudgeEventClick = 107;
constexpr int32_t kJudgeFirstWheelId = 30002;
constexpr uint32_t kJudgeStatus = 1004;
constexpr const char* kJudgeSprite = "HUD\\Sprite\\DlgJudge_Process.spr";
constexpr float kJudgeAcceleration = 5.0f;
constexpr float kJudgeMaxSpeed = 10.0f;
constexpr int32_t kJudgeQuestionButtons = 6;
constexpr uint8_t kJudgeTypeEquip = 11;
constexpr uint8_t kJudgeTypeInstance = 47;

// The constructor registers and the destructor unregisters from this one list, so the two cannot
// drift apart. An id added here also needs a case in OnEvent.
const uint32_t kJudgeEvents[] = {INLMSG_JUDGE_ITEMLIST_NOTIFY, INLMSG_JUDGE_ROLL_POS_NOTIFY,
                                 INLMSG_TAKE_JUDGE_ITEM_SHOW, INLMSG_S2C_PLAYER_DEAD};

// The wheel index of a position: its integer part, remainder by 8 with the
// sign of the position (negative ones are ignored by Highlight).
int32_t JudgeIndex(float position)
{
    return int32_t(position) % DlgJudge::kWheelSlots;
}

float JudgeEngineTime()
{
    return g_pLTClient ? float(g_pLTClient->GetTime()) : 0.0f;
}

float JudgeFrameTime()
{
    return g_pLTClient ? float(g_pLTClient->GetFrameTime()) : 0.0f;
}

void PrepareJudgeSlot(CHUDSlot* slot)
{
    slot->Enable(true);
    slot->Show(true);
    slot->SetDragEnable(false);
}

} // namespace

DlgJudge::DlgJudge() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgJudge, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kJudgeEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgJudge::OnEvent));
}

DlgJudge::~DlgJudge()
{
    if (g_pDlgJudge == this)
        g_pDlgJudge = nullptr;
    // The callbacks hold this object and must go before it does. FindInstance, unlike GetInstance,
    // is tested for null, so the event hub may already be gone.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kJudgeEvents)
            events->Unregister(eventId, this);
}

int DlgJudge::OnInitDialog()
{
    // A missing control fails the load without a log line.
    if (!(m_pBtnRetry = dynamic_cast<CHUDButton*>(FindChildByName("DlgJudge_Retry"))) ||
        !(m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgJudge_Close"))) ||
        !(m_pBtnHelp = dynamic_cast<CHUDButton*>(FindChildByName("DlgJudge_Help"))) ||
        !(m_pBtnTake = dynamic_cast<CHUDButton*>(FindChildByName("DlgJudge_Take"))) ||
        !(m_pSlotInput = dynamic_cast<CHUDSlot*>(FindChildByName("DlgJudge_Slot_Input"))) ||
        !FindChildByName("DlgJudge_Label"))
        return 0;
    // The wheel slots are found by consecutive ids, 30002 to 30009, in wheel order.
    for (int32_t i = 0; i < kWheelSlots; ++i)
        if (!(m_pWheel[i] = dynamic_cast<CHUDSlot*>(FindChildByID(kJudgeFirstWheelId + i))))
            return 0;
    m_pBtnRetry->AddEventHandler(this, kJudgeEventClick, [this](CHUDMessage*) { Retry(); });
    m_pBtnClose->AddEventHandler(this, kJudgeEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnHelp->AddEventHandler(this, kJudgeEventClick, [this](CHUDMessage*) { ShowHelp(); });
    m_pBtnTake->AddEventHandler(this, kJudgeEventClick, [this](CHUDMessage*) { Take(); });
    // Set only after every control is bound; Render, Take, OnShow and OnHide rely on it before
    // touching the controls.
    m_bInitialised = true;
    return 1;
}

void DlgJudge::ShowHelp()
{
    int32_t topic = 0;
    if (GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

// Asks the player first and sends the request only on OK. Returns false for a fee of zero or less,
// an empty question text, any other answer, or an item that is no longer found.
bool DlgJudge::Open(int64_t fee, CHeldItem item)
{
    if (fee <= 0) {
        CHUDMessageBox::Show(GetHUDString("IDS_JUDGE_ISJUDGE"), std::u16string(), kHUDMessageBoxOK, &m_OpenBox);
        return false;
    }
    std::string text;
    BuildPriceText(text, fee, "IDS_JUDGE_VALIDATE");
    if (text.empty())
        return false;
    const int32_t answer = ShowRichMessageBox(text.c_str(), std::u16string(), kJudgeQuestionButtons, &m_OpenRichBox);
    // The fee asked about is the item's that stood there when asked: another
    // item in its slot is not appraised.
    if (answer != kRichBoxOK || !item.Find())
        return false;
    // The item is named by its place, the container in 8 bits and the index in 16; higher bits are
    // masked off.
    CShellRequest(INLMSG_ITEM_JUDGE_REQUEST)
        .Bits(1, 8)
        .Bits(item.GetContainer() & 0xFF, 8)
        .Bits(item.GetIndex() & 0xFFFF, 16)
        .ToServer();
    return true;
}

void DlgJudge::Reset()
{
    if (m_nPhase != kIdle) {
        // Cleared before Take, because hiding the window can lead back here through OnHide; that
        // second pass then finds kIdle and does not call Take again.
        m_nPhase = kIdle;
        SetHiddenWork(false);
        Take();
    }
    for (CHUDSlot* slot : m_pWheel)
        if (slot) {
            slot->SetObject(nullptr);
            PrepareJudgeSlot(slot);
            slot->ShowSprite(false);
        }
}

void DlgJudge::Fill()
{
    if (!m_pSlotInput || !g_pJugdeSpec)
        return;
    m_Entries.clear();
    for (const JUDGE_ITEM& item : g_pJugdeSpec->GetJudgeItems()) {
        // Tested before the push, so up to nine entries get in: one for the input slot and eight
        // for the wheel. With twelve items the last three are dropped.
        if (m_Entries.size() > size_t(kWheelSlots))
            break;
        m_Entries.push_back({item, uint8_t(m_Entries.size())});
    }
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        const Entry& entry = m_Entries[i];
        // A talisman and a partner item come with their instance data, kept
        // under the item's key.
        char key[sizeof(entry.item.stItem.szGuid) + 1] = {};
        // The buffer is one byte longer than szGuid and starts zeroed, so the key is terminated
        // even when the field is full. An empty key skips the lookup and passes null as the
        // detail.
        std::memcpy(key, entry.item.stItem.szGuid, sizeof(entry.item.stItem.szGuid));
        CItemSlotObject* object = nullptr;
        switch (entry.item.byFlag) {
        case kJudgeTypeEquip: {
            const TrumpDetail* talisman = g_pTrumpSpec && key[0] ? g_pTrumpSpec->GetTrumpInfo(key) : nullptr;
            object = CreateEquipSlotObject(&entry.item.stItem, talisman);
            break;
        }
        case kJudgeTypeInstance: {
            const PartnerRecord* partner = g_pDaoFellow && key[0] ? g_pDaoFellow->GetPartnerByItemGuid(key) : nullptr;
            object = CreateItemInstanceSlotObject(partner, &entry.item.stItem);
            break;
        }
        default: object = CreateItemSlotObject(&entry.item.stItem, 2); break;
        }
        // Entry 0 is the appraised item; entry 1 goes to wheel slot 0 and entry 8 to slot 7.
        CHUDSlot* slot = i == 0 ? m_pSlotInput : m_pWheel[i - 1];
        slot->SetObject(object);
        PrepareJudgeSlot(slot);
        if (i == 0) {
            slot->SetSprite(kJudgeSprite);
            slot->ShowSprite(true);
        }
    }
}

// Moves the lit sprite to a wheel slot and puts out the one lit before. An index out of range or
// already lit changes nothing. kInputIndex, one past the wheel, stands for the input slot as the
// previous holder.
void DlgJudge::Highlight(int32_t index)
{
    if (index < 0 || index >= kWheelSlots || index == m_nHighlight)
        return;
    m_pWheel[index]->SetSprite(kJudgeSprite);
    m_pWheel[index]->ShowSprite(true);
    CHUDSlot* previous = m_nHighlight == kInputIndex ? m_pSlotInput : GetWheelSlot(m_nHighlight);
    if (previous)
        previous->ShowSprite(false);
    m_nHighlight = index;
}

void DlgJudge::Retry()
{
    // Highlight puts out only the slot recorded in m_nHighlight, which after an earlier spin is a
    // wheel slot, so the input slot is cleared by hand.
    if (m_pSlotInput)
        m_pSlotInput->ShowSprite(false);
    if (m_nPhase != kIdle)
        return;
    m_nPhase = kSpeedUp;
    // The wheel turns on while the window is hidden.
    SetHiddenWork(m_bInitialised);
    // Advance measures the speeding up from here. The slot to stop on comes separately through
    // OnEvent and is first needed in kSlowDown.
    m_fStart = JudgeEngineTime();
    m_bBraking = false;
    m_pBtnRetry->Enable(false);
    m_pBtnTake->Enable(false);
    CShellRequest(INLMSG_ITEM_REJUDGE_REQUEST).ToServer();
}

void DlgJudge::Take()
{
    if (!m_bInitialised)
        return;
    m_pBtnTake->Enable(false);
    m_pBtnRetry->Enable(false);
    m_pSlotInput->ShowSprite(false);
    m_pSlotInput->SetSpriteLoop(false);
    CShellRequest(INLMSG_TAKE_JUDGE_ITEM_REQUEST).ToServer();
    Show(false);
}

// Positions are counted in slots and turned into an index by JudgeIndex. The phases run kSpeedUp,
// kCruise, kSlowDown, kIdle, which is not the numeric order of the enum.
void DlgJudge::Advance(float now, float frameTime)
{
    const float t = now - m_fStart;
    switch (m_nPhase) {
    case kSpeedUp:
        m_fSpeed = kJudgeAcceleration * t;
        // Distance under constant acceleration, half of speed times time: at t = 2 the speed is 10
        // and the position 10.
        m_fPosition = m_fSpeed * t * 0.5f;
        Highlight(JudgeIndex(m_fPosition));
        if (m_fSpeed > kJudgeMaxSpeed) {
            // The whole slots covered while speeding up, about 10. Braking uses the same rate, so
            // this also serves as the distance needed to stop.
            m_nWhole = int32_t(m_fPosition);
            m_fSpeed = kJudgeMaxSpeed;
            m_nPhase = kCruise;
            m_fCruiseEnd = now + (t < 3.0f ? 2.0f : 1.0f);
            m_fStart = now;
        }
        return;
    case kCruise:
        m_fStart = now;
        m_fPosition += frameTime * m_fSpeed;
        // Keeps the position near one turn of the wheel; JudgeIndex takes the remainder for
        // whatever is left over.
        if (m_fPosition > 8.0f)
            m_fPosition -= 8.0f;
        Highlight(JudgeIndex(m_fPosition));
        if (now >= m_fCruiseEnd) {
            m_nPhase = kSlowDown;
            m_fStart = now;
        }
        return;
    case kSlowDown: {
        if (!m_bBraking) {
            // Braking may start only where the stopping distance ends on the target. With m_nWhole
            // 10 and target 5, that is at position 3: 3 + 10 = 13, and 13 % 8 = 5. Until then the
            // wheel runs on at full speed.
            if (JudgeIndex(float(m_nWhole) + m_fPosition) != m_nTarget) {
                m_fStart = now;
                m_fPosition += frameTime * m_fSpeed;
                Highlight(JudgeIndex(m_fPosition));
                return;
            }
            m_bBraking = true;
            m_fBrakeStart = now;
        }
        const float tb = now - m_fBrakeStart;
        // Distance under constant braking from m_fPosition, which stays fixed from here on. After
        // a time of 2 the speed is 0 and the wheel has moved 20 - 10 = 10 slots.
        const float shown = m_fPosition + kJudgeMaxSpeed * tb - kJudgeAcceleration * tb * tb * 0.5f;
        const float speed = kJudgeMaxSpeed - kJudgeAcceleration * tb;
        int32_t index = JudgeIndex(shown);
        // A frame that lands past the stopping point is set to the target and ends the spin at
        // once.
        if (shown > float(m_nWhole) + m_fPosition) {
            index = m_nTarget;
            m_fSpeed = 0.0f;
        } else if (speed > 0.0f || index == m_nTarget) {
            m_fSpeed = speed;
        }
        if (m_fSpeed <= 0.0f) {
            m_nPhase = kIdle;
            m_fStart = now;
            m_nWhole = 0;
            m_fPosition = 0.0f;
            m_bBraking = false;
            // Only Take comes back after a spin; Retry stays disabled until the next OnShow.
            m_pBtnTake->Enable(true);
        }
        Highlight(index);
        return;
    }
    default:
        return;
    }
}

int DlgJudge::Render(CHUDRenderMessage* message)
{
    if (m_bInitialised && m_nPhase != kIdle)
        Advance(JudgeEngineTime(), JudgeFrameTime());
    // Evaluated after Advance, so the frame that ends the spin also ends the work done while
    // hidden.
    SetHiddenWork(m_bInitialised && m_nPhase != kIdle);
    return CHUDDialog::Render(message);
}

void DlgJudge::OnShow()
{
    CHUDDialog::OnShow();
    if (!m_bInitialised)
        return;
    AddPlayerStatus(kJudgeStatus);
    m_pBtnTake->Enable(true);
    m_pBtnRetry->Enable(true);
}

// Hiding counts as taking the result, whichever way the window was closed. The player status added
// in OnShow is removed here, so the two must stay paired.
void DlgJudge::OnHide()
{
    CHUDDialog::OnHide();
    if (!m_bInitialised)
        return;
    CShellRequest(INLMSG_TAKE_JUDGE_ITEM_REQUEST).ToServer();
    Reset();
    RemovePlayerStatus(kJudgeStatus);
}

uint32_t DlgJudge::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_JUDGE_ITEMLIST_NOTIFY:
        Reset();
        Fill();
        Show(true);
        return 1;
    case INLMSG_JUDGE_ROLL_POS_NOTIFY:
        // The server counts slots from 1: 1 becomes 0 and 8 becomes 7. The mask keeps any value
        // within the wheel.
        if (reader)
            m_nTarget = int32_t((reader->ReadBits(32) - 1) & 7);
        return 1;
    case INLMSG_TAKE_JUDGE_ITEM_SHOW:
        // A message without a reader hides the window, just as a zero does.
        Show(reader && reader->ReadBits(32) != 0);
        return 1;
    case INLMSG_S2C_PLAYER_DEAD:
        // Open may still be waiting on one of these boxes; clicking cancel ends the question
        // without an appraisal request.
        if (CHUDMessageBox* box = m_OpenBox.Get())
            box->GetCancelButton()->Click();
        if (DlgRichMessageBox* box = m_OpenRichBox.Get())
            box->GetCancelButton()->Click();
        return 1;
    default:
        return 0;
    }
}
