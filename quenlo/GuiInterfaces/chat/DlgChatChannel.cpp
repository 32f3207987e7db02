/*
 * Turns two columns of check boxes into two channel masks and back. The constructor copies the
 * chat manager's masks, OnInitDialog ticks the boxes from them, and from then on the boxes are the
 * source: Recompute reads both columns, stores what differs and reports it as bits. A click passes
 * through OnCheck, which raises the new mask, while SetTopMask and SetBottomMask change boxes and
 * mask without calling Raise themselves.
 */
#include "DlgChatChannel.h"

#include "ChatMgr.h"
#include "DlgGuideSystem.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDMessage.h"

namespace {

constexpr int32_t kEventClick = 107;
constexpr int32_t kEventCheck = 109;
constexpr int32_t kKeyEscape = 27;

} // namespace

DlgChatChannel::DlgChatChannel() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    CChatMgr* manager = CChatMgr::GetInstance();
    m_TopMask = manager->GetTopMask();
    m_BottomMask = manager->GetBottomMask();
}

int DlgChatChannel::OnInitDialog()
{
    for (int32_t row = 0; row < kRows; ++row) {
        m_pTop[row] = dynamic_cast<CHUDCheckBox*>(GetChildByID(kFirstTopId + row));
        m_pBottom[row] = dynamic_cast<CHUDCheckBox*>(GetChildByID(kFirstBottomId + row));
        if (!m_pTop[row] || !m_pBottom[row])
            return 0;
        m_pTop[row]->AddEventHandler(this, kEventCheck, &DlgChatChannel::OnCheck);
        m_pBottom[row]->AddEventHandler(this, kEventCheck, &DlgChatChannel::OnCheck);
    }
    m_pBtnClose = dynamic_cast<CHUDButton*>(GetChildByName("DlgChat_Channel_Button_Close"));
    m_pBtnHelp = dynamic_cast<CHUDButton*>(GetChildByName("DlgChat_Channel_Button_Help"));
    if (!m_pBtnClose || !m_pBtnHelp)
        return 0;
    m_pBtnClose->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnHelp->AddEventHandler(this, kEventClick, &DlgChatChannel::OnHelp);
    Tick(m_pTop, m_TopMask);
    Tick(m_pBottom, m_BottomMask);
    return 1;
}

void DlgChatChannel::Tick(CHUDCheckBox* const* column, uint32_t mask)
{
    for (int32_t row = 0; row < kRows; ++row)
        if (column[row])
            column[row]->SetCheck((mask & kChatFilterRows[row]) != 0 ? 1 : 0);
}

// Starts with all bits set and clears a row's bits if its box is missing or unchecked. With only
// row 2 unchecked, the result is 0xFFFFFFFF without the bits of kChatFilterRows[2].
uint32_t DlgChatChannel::MaskOf(CHUDCheckBox* const* column)
{
    uint32_t mask = 0xFFFFFFFFu;
    for (int32_t row = 0; row < kRows; ++row)
        if (!column[row] || column[row]->GetCheck() == 0)
            mask &= ~kChatFilterRows[row];
    return mask;
}

uint32_t DlgChatChannel::Recompute()
{
    uint32_t changed = 0;
    const uint32_t top = MaskOf(m_pTop);
    const uint32_t bottom = MaskOf(m_pBottom);
    if (top != m_TopMask) {
        m_TopMask = top;
        changed |= 1;
    }
    if (bottom != m_BottomMask) {
        m_BottomMask = bottom;
        changed |= 2;
    }
    return changed;
}

// The result can differ from the argument, since bits outside the nine rows come back set: a mask
// of 0 returns with just those bits. Call it after OnInitDialog, as missing boxes count as
// unchecked.
uint32_t DlgChatChannel::SetTopMask(uint32_t mask)
{
    Tick(m_pTop, mask);
    Recompute();
    return m_TopMask;
}

uint32_t DlgChatChannel::SetBottomMask(uint32_t mask)
{
    Tick(m_pBottom, mask);
    Recompute();
    return m_BottomMask;
}

void DlgChatChannel::Raise(int32_t eventId, uint32_t mask)
{
    RaiseEvent(eventId, [this, eventId, mask] {
        CHUDNotifyMessage message(eventId, this, m_ID);
        message.SetWord(0, mask);
        return message;
    });
}

void DlgChatChannel::OnCheck(CHUDMessage* message)
{
    if (!message)
        return;
    const int32_t id = message->GetSenderID();
    // Ids 30100 to 30108 are the top column; any other sender is taken as the bottom one.
    const bool top = id >= kFirstTopId && id < kFirstTopId + kRows;
    const uint32_t changed = Recompute();
    if (top && (changed & 1))
        Raise(kEventTopMask, m_TopMask);
    else if (!top && (changed & 2))
        Raise(kEventBottomMask, m_BottomMask);
}

void DlgChatChannel::OnHelp(CHUDMessage*)
{
    int32_t topic = 0;
    if (GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

void DlgChatChannel::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kKeyEscape) {
        Show(false);
        // Marks the key as handled; the base class does not get to see it.
        message->m_pHandler = this;
        return;
    }
    CHUDDialog::OnKeyDown(message);
}
