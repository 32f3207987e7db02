/*
 * Follows three game events from the Datalayer to drive a one-slot reward window. OnGameEvent
 * decodes the reward message for OnReward, which refills the slot, chooses what to show from the
 * state and restarts the mark's sweep. The state kept there decides what OnSlotClick does: state 1
 * sends a request, any other shows a notice. Registration spans the object's life, so events can
 * arrive before OnInitDialog has bound the controls, which is why the slot is tested before use.
 */
#include "DlgTyroReward.h"

#include <string>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDTimerLabel.h"
#include "InlMsg.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SystemMessage.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kTyroEventSlotClick = 7;

// The constructor and destructor walk this same table, so an event added here is both registered
// and unregistered.
const uint32_t kTyroEvents[] = {INLMSG_TYRO_REWARD, INLMSG_TYRO_REWARD_END, INLMSG_S2C_PLAYER_LOGIN};

template <typename T>
bool TyroBind(CHUDDialog* dialog, T*& slot, const char* name, const char* member, int line)
{
    slot = dynamic_cast<T*>(dialog->GetChildByName(name));
    if (!slot)
        LogLoadControlFailed(member, "DlgTyroReward", line);
    return slot != nullptr;
}

std::u16string TyroDecimal(uint32_t value)
{
    std::u16string digits;
    for (char c : std::to_string(value))
        digits += char16_t(c);
    return digits;
}

} // namespace

DlgTyroReward::DlgTyroReward() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kTyroEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgTyroReward::OnGameEvent));
}

DlgTyroReward::~DlgTyroReward()
{
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kTyroEvents)
            events->Unregister(eventId, this);
}

int DlgTyroReward::OnInitDialog()
{
    if (!TyroBind(this, m_ui.m_pSlot, "DlgReward_NewHand_Slot", "m_ui.m_pSlot", __LINE__) ||
        !TyroBind(this, m_ui.m_pLbl, "DlgReward_NewHand_Lbl", "m_ui.m_pLbl", __LINE__) ||
        !TyroBind(this, m_ui.m_pPic, "DlgReward_NewHand_Pic", "m_ui.m_pPic", __LINE__))
        return 0;
    // Window dragging off: the reward stays in its slot, and the slot's
    // press (which an inactive slot would swallow) asks for it.
    m_ui.m_pSlot->EnableDrag(false);
    m_ui.m_pSlot->AddEventHandler(this, kTyroEventSlotClick, [this](CHUDMessage*) { OnSlotClick(); });
    m_ui.m_pSlot->SetSprite("hud\\Sprite\\ICONSpr\\NewbieOnlineRewardIconSpr.spr");
    m_ui.m_pSlot->ShowSprite(false);
    m_ui.m_pLbl->SetFormatText(GetHUDString("IDS_TYRO_REWARD_TIME_FMT"));
    m_ui.m_pPic->SetSprite("hud\\Sprite\\ICONSpr\\NewbieRewardSpr.spr");
    m_ui.m_pPic->ShowSprite(false);
    m_ui.m_pPic->Show(false);
    Show(false);
    return 1;
}

uint32_t DlgTyroReward::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_TYRO_REWARD: {
        // state (8 bits) and four 32-bit values; a short message is dropped.
        if (!reader || reader->Size() - reader->Tell() < 8 + 4 * 32)
            return 1;
        // The reads must keep this order, as each one advances the reader: 8 + 4 * 32 = 136 bits
        // in all.
        const int32_t state = int32_t(reader->ReadBits(8));
        const uint32_t total = reader->ReadBits(32);
        const uint32_t remaining = reader->ReadBits(32);
        const uint32_t itemId = reader->ReadBits(32);
        const uint32_t count = reader->ReadBits(32);
        OnReward(state, total, remaining, itemId, count);
        return 1;
    }
    case INLMSG_TYRO_REWARD_END:
        Show(false);
        return 1;
    case INLMSG_S2C_PLAYER_LOGIN:
        // A login drops the previous item; with the slot empty and the id 0, the next reward
        // message builds its object afresh.
        if (m_ui.m_pSlot)
            m_ui.m_pSlot->SetObject(nullptr);
        m_nItemId = 0;
        return 1;
    default:
        return 0;
    }
}

void DlgTyroReward::OnReward(int32_t state, uint32_t total, uint32_t remaining, uint32_t itemId, uint32_t count)
{
    if (!m_ui.m_pSlot)
        return;
    CSlotObject* object = m_ui.m_pSlot->GetObject();
    // A repeat message for the item already in the slot keeps its object and only renews the
    // count, the display and the sweep.
    if (!object || m_nItemId != itemId) {
        const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(itemId) : nullptr;
        object = item ? CreateItemTemplateSlotObject(item) : nullptr;
        m_ui.m_pSlot->SetObject(object);
        // When no object could be made the id goes back to 0 and the slot stays empty, so the next
        // message tries again.
        m_nItemId = object ? itemId : 0;
        if (object)
            object->SetMarkSprite("HUD\\Sprite\\iconmark.spr");
    }
    // A count of 0 or 1 shows no number; a count of 5 shows "5".
    if (object)
        object->SetCountText(count > 1 ? TyroDecimal(count) : std::u16string());

    // All parts are hidden first, so the branches below only turn on what their state needs, and a
    // state other than 0 or 1 leaves the window hidden.
    Show(false);
    m_ui.m_pSlot->ShowSprite(false);
    m_ui.m_pLbl->Show(false);
    m_ui.m_pPic->Show(false);
    m_ui.m_pPic->ShowSprite(false);
    m_nState = state;
    if (state == 0) {
        m_ui.m_pLbl->Show(true);
        m_ui.m_pLbl->SetTime(remaining);
    } else if (state == 1) {
        m_ui.m_pSlot->ShowSprite(true);
        m_ui.m_pPic->Show(true);
        m_ui.m_pPic->ShowSprite(true);
    }
    if (state == 0 || state == 1)
        Show(true);

    // The mark sweeps over the time still to wait.
    if (object && object->GetMarkSprite() && total > 0) {
        CHUDSprite* mark = object->GetMarkSprite();
        mark->SetLoop(false);
        mark->SetPlayTime(float(total));
        // With total 600 and remaining 450 the sweep starts at 150. A remaining above total starts
        // it at 0, where the unsigned subtraction would wrap.
        mark->SetElapsedOffset(float(total >= remaining ? total - remaining : 0));
        mark->Restart();
        mark->Show(true);
    }
}

void DlgTyroReward::OnSlotClick()
{
    // The state starts at -1, so a click before the first reward message gets the notice too.
    if (m_nState == 1) {
        CShellRequest(INLMSG_ONLINE_REWARD_GAIN_REQUEST).ToServer(0);
        return;
    }
    CSystemMessage::GetInstance()->ShowById(kMessageNotYet);
}
