/*
 * Runs a private chat with one partner in two joined windows, the chat window with its input box
 * and a log to its right. AddMessage stores a line in a bounded history, shows it in the chat
 * label and passes it to the log; AddNotice builds its markup and goes the same way. Typed text
 * leaves through SendInput, which raises event 1001 with the content and the partner's name. The
 * two windows point at each other, so whichever is destroyed first must clear the other's pointer.
 * Both scroll through a ChatP2PScroller and raise their label's link and item events again as
 * their own.
 */
#include "DlgChatP2P.h"

#include <cstring>

#include "CharSelRecords.h"
#include "ChatMgr.h"
#include "Datalayer.h"
#include "DlgChatFace.h"
#include "DlgChatInput.h"
#include "DlgChatP2PMin.h"
#include "DlgPlayerHint.h"
#include "GameActions.h"
#include "ClientHUDBinding.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDFont.h"
#include "HUDLibrary.h"
#include "HUDMessage.h"
#include "HUDRichEditBox.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDScrollBar.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "RichLabelElements.h"
#include "RichTextMarkup.h"
#include "SlotObject.h"

namespace {

constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kEventPress = 7;
constexpr int32_t kEventClick = 107;
constexpr int32_t kEventScroll = 122;
constexpr int32_t kEventCharFilter = 114;
constexpr int32_t kEventChanged = 115;
constexpr int32_t kEventChatSend = 1001;
constexpr int32_t kActionTeam = 1;
constexpr int32_t kActionFriend = 257;
constexpr int32_t kActionBlock = 259;
constexpr int32_t kActionLeave = 1619;

// Set by Show(true) and cleared by Show(false) or the destructor, but only while it still names
// that window. If window A is shown, then B, hiding A leaves B active.
DlgChatP2P* g_pActiveChatP2P = nullptr;

std::u16string Utf8ToWide(const std::string& text)
{
    std::u16string wide;
    MultiByteToWide(text.c_str(), wide, true);
    return wide;
}

void SendPartnerAction(int32_t action, const std::string& partner)
{
    SendSocietyAction(action, partner.c_str(), 0, "");
}

// The copy of a label's event message with the window as its sender.
CHUDStringMessage Resend(const CHUDStringMessage& m, int32_t windowId)
{
    CHUDStringMessage copy(m.GetType(), windowId);
    copy.m_Text = m.m_Text;
    copy.m_Value = m.m_Value;
    return copy;
}

} // namespace

DlgChatP2P* GetActiveChatP2P() { return g_pActiveChatP2P; }

// Listeners can bind to the window instead of its label, because each event is raised again with
// the window's id as sender. The handlers hold the plain window pointer, so the window must live
// as long as its label can raise events.
void ForwardChatLabelEvents(CHUDDialog* window, CHUDRichLabel* label)
{
    if (!window || !label)
        return;
    for (int32_t id : {kRichEventLinkDblClick, kRichEventLinkRightClick, kRichEventLinkShiftDown}) {
        // The id is captured by value, since the loop variable is gone by the time the handler
        // runs. The cast relies on the label raising these ids with a string message; the
        // paragraph and item events below have message types of their own.
        label->AddEventHandler(window, id, [window, id](CHUDMessage* message) {
            const CHUDStringMessage copy = Resend(*static_cast<CHUDStringMessage*>(message), window->GetID());
            window->RaiseEvent(id, [&] { return copy; });
        });
    }
    label->AddEventHandler(window, kRichEventParagraphDblClick, [window](CHUDMessage* message) {
        const auto* pair = static_cast<CHUDIntPairMessage*>(message);
        window->RaiseEvent(kRichEventParagraphDblClick, [&] {
            CHUDIntPairMessage copy(kRichEventParagraphDblClick, window->GetID());
            copy.m_Value1 = pair->m_Value1;
            copy.m_Value2 = pair->m_Value2;
            return copy;
        });
    });
    for (int32_t id : {kRichEventItemClick, kRichEventItemCtrlClick, kRichEventItemRightClick}) {
        label->AddEventHandler(window, id, [window, id](CHUDMessage* message) {
            const auto* item = static_cast<CHUDItemMessage*>(message);
            window->RaiseEvent(id, [&] {
                CHUDItemMessage copy(id, window->GetID());
                copy.m_Value = item->m_Value;
                std::memcpy(copy.m_Item, item->m_Item, sizeof(copy.m_Item));
                return copy;
            });
        });
    }
}

// Handles the same seven events that ForwardChatLabelEvents raises on the window. An event added
// to only one of the two functions would not get from the label to the manager.
void BindChatLabelHandlers(CHUDDialog* window)
{
    if (!window)
        return;
    CChatMgr* manager = CChatMgr::GetInstance();
    window->AddEventHandler(manager, kRichEventLinkDblClick, &CChatMgr::OnNameDblClick);
    window->AddEventHandler(manager, kRichEventLinkRightClick, &CChatMgr::OnNameRightClick);
    window->AddEventHandler(manager, kRichEventLinkShiftDown, &CChatMgr::OnNameShiftClick);
    window->AddEventHandler(manager, kRichEventParagraphDblClick, &CChatMgr::OnParagraphDblClick);
    window->AddEventHandler(manager, kRichEventItemClick, &CChatMgr::OnItemClick);
    window->AddEventHandler(manager, kRichEventItemCtrlClick, &CChatMgr::OnItemCtrlClick);
    window->AddEventHandler(manager, kRichEventItemRightClick, &CChatMgr::OnItemRightClick);
}

// --- scrolling -------------------------------------------------------------------------

void ChatP2PScroller::Layout(CHUDDialog* window)
{
    if (!label || !bar)
        return;
    const HUD_SIZE size = label->GetSize();
    const HUD_SIZE content = *label->GetContentSize();
    // Content that fits needs no bar and goes back to the top. This path leaves scrollToEnd as it
    // is, so a pending request waits until the content outgrows the label.
    if (content.height <= size.height) {
        label->SetClientOffset(HUD_POSITION(0, 0));
        bar->Show(false);
        return;
    }
    // The up button is hidden and serves only to mark where the layout wants the scroll bar.
    if (up)
        bar->SetPos(up->GetPos());
    bar->SetSize(HUD_SIZE(bar->GetSize().width, size.height));
    bar->Show(true);
    // Has to be read before SetScrollRange: once the range has grown with the new content, a bar
    // that stood at the end no longer does.
    const bool atEnd = bar->IsAtEnd();
    const HUDFontStyle* font = window ? window->GetFontStyle() : nullptr;
    // One scroll step is one text line, or 12 without a font, and never less than 1.
    const int32_t step = font && font->font ? font->font->GetLineHeight() : 12;
    bar->SetScrollRange(0, content.height, size.height, step > 0 ? step : 1);
    // A reader who has scrolled up keeps the place when lines arrive; the view follows new text
    // only from the end or on request.
    if (scrollToEnd || atEnd) {
        int32_t minimum = 0, maximum = 0;
        bar->GetScrollRange(minimum, maximum);
        bar->SetScrollPos(maximum);
        // The offset comes from the position the bar reports after the change, so label and bar
        // agree even if the bar limits the value. It is negative because content moves up as the
        // position grows: position 300 gives offset -300.
        label->SetClientOffset(HUD_POSITION(0, -bar->GetScrollPos()));
        scrollToEnd = false;
    }
}

void ChatP2PScroller::OnScroll(int32_t position)
{
    if (label)
        label->SetClientOffset(HUD_POSITION(label->GetClientOffset().x, -position));
}

// A positive delta lowers the position and so scrolls towards the start. The position is read back
// from the bar before the label is moved, so the label does not follow a value the bar refused.
void ChatP2PScroller::OnWheel(int32_t delta)
{
    if (!bar || !bar->IsVisible())
        return;
    bar->SetScrollPos(bar->GetScrollPos() - delta);
    OnScroll(bar->GetScrollPos());
}

// --- the log window --------------------------------------------------------------------

DlgChatP2PLog::DlgChatP2PLog(DlgChatP2P* owner) : CHUDDialog(nullptr, -1, HUD_RECT()), m_pOwner(owner)
{
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_S2C_PLAYER_LOGIN, NewDatalayerCallback(this, &DlgChatP2PLog::OnLoginEvent));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgChatP2PLog::OnLoginEvent));
}

DlgChatP2PLog::~DlgChatP2PLog()
{
    if (Datalayer* events = Datalayer::FindInstance()) {
        events->Unregister(INLMSG_S2C_PLAYER_LOGIN, this);
        events->Unregister(INLMSG_S2C_PLAYER_LOGOUT, this);
    }
    // Keeps the owner from using a deleted log. When the owner itself is being destroyed it has
    // called ForgetOwner before, and this step is skipped.
    if (m_pOwner)
        m_pOwner->ForgetLog();
}

// Nothing to do here: the chat window gets the same two events and clears the log through
// ClearAll.
uint32_t DlgChatP2PLog::OnLoginEvent(uint32_t, IMessageReader*) { return 1; }

// Returns 0 at the first control the layout lacks, which makes the initialization fail.
int DlgChatP2PLog::OnInitDialog()
{
    m_Scroll.bar = new CHUDScrollBar(this, DlgChatP2P::kScrollBarId, HUD_RECT(), true);
    m_Scroll.bar->AddEventHandler(this, kEventScroll,
                                  [this](CHUDMessage* m) { m_Scroll.OnScroll(int32_t(static_cast<CHUDNotifyMessage*>(m)->GetWord(0))); });
    m_Scroll.label = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgChat_P2p_Log_Rbl"));
    if (!m_Scroll.label)
        return 0;
    m_Scroll.label->SetMaxParagraphs(kMaxParagraphs);
    ForwardChatLabelEvents(this, m_Scroll.label);
    m_ui.m_pBtnClose = dynamic_cast<CHUDButton*>(GetChildByName("DlgChat_P2p_Log_Btn"));
    if (!m_ui.m_pBtnClose) {
        LogLoadControlFailed("m_ui.m_pBtnClose", "DlgChatP2P", __LINE__);
        return 0;
    }
    m_ui.m_pBtnClose->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { Show(false); });
    m_ui.m_pBtnUp = dynamic_cast<CHUDButton*>(GetChildByName("DlgChat_P2p_Log_BtnUp"));
    if (!m_ui.m_pBtnUp) {
        LogLoadControlFailed("m_ui.m_pBtnUp", "DlgChatP2P", __LINE__);
        return 0;
    }
    m_ui.m_pBtnDown = dynamic_cast<CHUDButton*>(GetChildByName("DlgChat_P2p_Log_Btn1"));
    if (!m_ui.m_pBtnDown) {
        LogLoadControlFailed("m_ui.m_pBtnDown", "DlgChatP2P", __LINE__);
        return 0;
    }
    m_ui.m_pBtnUp->Show(false);
    m_ui.m_pBtnDown->Show(false);
    m_Scroll.up = m_ui.m_pBtnUp;
    m_Scroll.Layout(this);
    Show(false);
    return 1;
}

void DlgChatP2PLog::AddMessage(const std::string& markup)
{
    if (!m_Scroll.label)
        return;
    // Lines are added while the log is hidden too, so it is complete when the player opens it.
    m_Scroll.label->AppendContent(markup);
    m_Scroll.Layout(this);
}

void DlgChatP2PLog::Clear()
{
    if (m_Scroll.label)
        m_Scroll.label->Clear();
    m_Scroll.Layout(this);
}

void DlgChatP2PLog::SetPos(const HUD_POSITION& position)
{
    CHUDDialog::SetPos(position);
    // Dragged by the player: the chat window stays joined on its left.
    if (m_pOwner && !m_bFollowing && IsLButtonPressed() && m_pOwner->IsVisible()) {
        // The pressed button tells a drag of the log from a move made by its owner, which must not
        // push the chat window back.
        m_bFollowing = true;
        m_pOwner->FollowLog(position);
        m_bFollowing = false;
    }
}

void DlgChatP2PLog::OnLButtonDown(CHUDMouseMessage* message)
{
    CHUDDialog::OnLButtonDown(message);
    if (m_pOwner && m_pOwner->IsVisible()) {
        DlgChatP2P* owner = m_pOwner;
        // The order matters. Hiding the owner also hides this log, so the log has to be shown
        // again, and the owner is shown last so that it ends up as the active window with the
        // input focus.
        owner->Show(false);
        Show(true);
        owner->Show(true);
    }
}

void DlgChatP2PLog::OnMouseWheel(CHUDMouseMessage* message)
{
    CHUDDialog::OnMouseWheel(message);
    if (message)
        m_Scroll.OnWheel(message->m_WheelDelta);
}

void DlgChatP2PLog::OnKeyDown(CHUDKeyMessage* message)
{
    // Escape closes only the log; the conversation goes on and no leave action is sent, unlike
    // Escape in the chat window.
    if (message && message->m_Key == kKeyEscape) {
        Show(false);
        message->m_pHandler = this;
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

// --- the chat window -------------------------------------------------------------------

DlgChatP2P::DlgChatP2P(const std::string& partner) : CHUDDialog(nullptr, -1, HUD_RECT()), m_Partner(partner)
{
    m_pLog = new DlgChatP2PLog(this);
    CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
    // The chat works without a log: if the layout, the world screen or the adding fails, m_pLog
    // becomes null, and later uses test for that. ForgetOwner comes before the delete so that the
    // log's destructor does not call back into this half-built window.
    if (!GetFactoryMgr()->LoadDialogLayout(m_pLog, "DlgChat_P2p_Log.xml") || !world || !world->AddWindow(m_pLog)) {
        m_pLog->ForgetOwner();
        delete m_pLog;
        m_pLog = nullptr;
    }
    if (m_pLog) {
        BindChatLabelHandlers(m_pLog);
        m_pLog->Show(false);
        m_pLog->SetMoveable(false);
    }
    std::u16string caption;
    const std::u16string name = Utf8ToWide(partner);
    FormatW(caption, GetHUDString("IDS_DLGCHAT_P2P_CAPTION").c_str(), name.c_str());
    SetCaption(caption);
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_S2C_PLAYER_LOGIN, NewDatalayerCallback(this, &DlgChatP2P::OnLoginEvent));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgChatP2P::OnLoginEvent));
}

DlgChatP2P::~DlgChatP2P()
{
    if (g_pActiveChatP2P == this)
        g_pActiveChatP2P = nullptr;
    if (Datalayer* events = Datalayer::FindInstance()) {
        events->Unregister(INLMSG_S2C_PLAYER_LOGIN, this);
        events->Unregister(INLMSG_S2C_PLAYER_LOGOUT, this);
    }
    // The link is cut on both sides before the log goes, so neither destructor reaches the other
    // window. A log on a screen is removed through that screen, and only one without a screen is
    // deleted directly.
    if (m_pLog) {
        DlgChatP2PLog* log = m_pLog;
        log->ForgetOwner();
        m_pLog = nullptr;
        if (CHUDScreen* screen = log->GetScreen())
            screen->RemoveWindow(log, true);
        else
            delete log;
    }
}

int DlgChatP2P::OnInitDialog()
{
    m_Scroll.bar = new CHUDScrollBar(this, kScrollBarId, HUD_RECT(), true);
    m_Scroll.bar->AddEventHandler(this, kEventScroll, [this](CHUDMessage* m) {
        m_Scroll.OnScroll(int32_t(static_cast<CHUDNotifyMessage*>(m)->GetWord(0)));
    });
    m_Scroll.label = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgChat_P2p_Rbl"));
    if (!m_Scroll.label)
        return 0;
    // Pairs each member with its control name so that one loop can look them up and log the one
    // that is missing.
    const struct {
        CHUDButton** slot;
        const char* name;
        const char* member;
    } buttons[] = {
        {&m_ui.m_pBtnUp, "DlgChat_P2p_BtnUp", "m_ui.m_pBtnUp"},
        {&m_ui.m_pBtnDown, "DlgChat_P2p_BtnDown", "m_ui.m_pBtnDown"},
        {&m_ui.m_pBtnWatching, "DlgChat_P2p_BtnWatching", "m_ui.m_pBtnWatching"},
        {&m_ui.m_pBtnFriend, "DlgChat_P2p_BtnFriend", "m_ui.m_pBtnFriend"},
        {&m_ui.m_pBtnMakeTeam, "DlgChat_P2p_BtnMakeTeam", "m_ui.m_pBtnMakeTeam"},
    };
    for (const auto& b : buttons) {
        *b.slot = dynamic_cast<CHUDButton*>(GetChildByName(b.name));
        if (!*b.slot) {
            LogLoadControlFailed(b.member, "DlgChatP2P", __LINE__);
            return 0;
        }
    }
    m_ui.m_pRichEditBox = dynamic_cast<CHUDRichEditBox*>(GetChildByName("DlgChat_P2p_Rdt"));
    if (!m_ui.m_pRichEditBox) {
        LogLoadControlFailed("m_ui.m_pRichEditBox", "DlgChatP2P", __LINE__);
        return 0;
    }
    const struct {
        CHUDButton** slot;
        const char* name;
        const char* member;
    } more[] = {
        {&m_ui.m_pBtnFace, "DlgChat_P2p_BtnFace", "m_ui.m_pBtnFace"},
        {&m_ui.m_pBtnEnter, "DlgChat_P2p_BtnEnter", "m_ui.m_pBtnEnter"},
        {&m_ui.m_pBtnLog, "DlgChat_P2p_BtnLog", "m_ui.m_pBtnLog"},
        {&m_ui.m_pBtnClose, "DlgChat_P2p_BtnClose", "m_ui.m_pBtnClose"},
        {&m_ui.m_pBtnMin, "DlgChat_P2p_BtnMin", "m_ui.m_pBtnMin"},
        {&m_ui.m_pBtnBlack, "DlgChat_P2p_Btn", "m_ui.m_pBtnBlack"},
    };
    for (const auto& b : more) {
        *b.slot = dynamic_cast<CHUDButton*>(GetChildByName(b.name));
        if (!*b.slot) {
            LogLoadControlFailed(b.member, "DlgChatP2P", __LINE__);
            return 0;
        }
    }
    m_Scroll.label->SetMaxParagraphs(kMaxParagraphs);
    ForwardChatLabelEvents(this, m_Scroll.label);
    m_ui.m_pBtnUp->Show(false);
    m_ui.m_pBtnDown->Show(false);
    m_Scroll.up = m_ui.m_pBtnUp;
    // Handlers are attached only after every lookup has succeeded, so none of these pointers can
    // be null here. Both text events lead to the same face replacement.
    m_ui.m_pRichEditBox->AddEventHandler(this, kEventCharFilter, &DlgChatP2P::OnTextChanged);
    m_ui.m_pRichEditBox->AddEventHandler(this, kEventChanged, &DlgChatP2P::OnTextChanged);
    m_ui.m_pBtnWatching->AddEventHandler(this, kEventPress, &DlgChatP2P::OnWatching);
    m_ui.m_pBtnFriend->AddEventHandler(this, kEventPress, &DlgChatP2P::OnFriend);
    m_ui.m_pBtnMakeTeam->AddEventHandler(this, kEventPress, &DlgChatP2P::OnMakeTeam);
    m_ui.m_pBtnFace->AddEventHandler(this, kEventPress, &DlgChatP2P::OnFace);
    m_ui.m_pBtnEnter->AddEventHandler(this, kEventPress, &DlgChatP2P::OnEnter);
    m_ui.m_pBtnLog->AddEventHandler(this, kEventPress, &DlgChatP2P::OnLog);
    m_ui.m_pBtnClose->AddEventHandler(this, kEventPress, &DlgChatP2P::OnClose);
    m_ui.m_pBtnMin->AddEventHandler(this, kEventPress, &DlgChatP2P::OnMin);
    m_ui.m_pBtnBlack->AddEventHandler(this, kEventPress, &DlgChatP2P::OnBlack);
    m_Scroll.Layout(this);
    return 1;
}

// Showing makes this the active chat and puts the focus in the input box; hiding gives up both and
// takes the log along, so the log does not stay open alone. Both ways close the screen's popups,
// which is why Activate avoids this call while the face panel is open.
void DlgChatP2P::Show(bool show)
{
    CHUDScreen* screen = GetWindowManager()->FindScreen(kScreenWorld);
    if (show) {
        m_bMinimized = false;
        CHUDDialog::Show(true);
        if (screen) {
            screen->ClosePopups();
            screen->SetActiveWindow(this);
        }
        g_pActiveChatP2P = this;
        if (m_ui.m_pRichEditBox) {
            SetFocusChild(m_ui.m_pRichEditBox);
            m_ui.m_pRichEditBox->SetFocus(true);
        }
        return;
    }
    CHUDDialog::Show(false);
    if (g_pActiveChatP2P == this)
        g_pActiveChatP2P = nullptr;
    if (screen) {
        screen->ClosePopups();
        screen->SetActiveWindow(nullptr);
        screen->SetFocusWindow(nullptr);
    }
    if (m_pLog)
        m_pLog->Show(false);
}

void DlgChatP2P::SetPos(const HUD_POSITION& position)
{
    CHUDDialog::SetPos(position);
    // Dragged by the player: the log stays joined on the right.
    if (m_pLog && !m_bFollowing && IsLButtonPressed() && m_pLog->IsVisible()) {
        // With the chat window at x 100 and 300 wide, the log goes to x 400. The flag stops a move
        // of the log from starting another round.
        m_bFollowing = true;
        m_pLog->SetPos(HUD_POSITION(position.x + GetSize().width, position.y));
        m_bFollowing = false;
    }
}

void DlgChatP2P::FollowLog(const HUD_POSITION& logPos)
{
    m_bFollowing = true;
    // Uses the base SetPos, because the override could move the log again in the middle of its own
    // drag. A log dragged to x 450 beside a window 300 wide puts the window at 150.
    CHUDDialog::SetPos(HUD_POSITION(logPos.x - GetSize().width, logPos.y));
    m_bFollowing = false;
}

void DlgChatP2P::OnLButtonDown(CHUDMouseMessage* message)
{
    CHUDDialog::OnLButtonDown(message);
    Activate();
}

// Brings the pair forward on a click: the log first, then the chat window, so that the latter ends
// up active.
void DlgChatP2P::Activate()
{
    if (m_pLog && m_pLog->IsVisible())
        m_pLog->Show(true);
    if (!IsVisible())
        return;
    CHUDScreen* screen = GetWindowManager()->FindScreen(kScreenWorld);
    DlgChatFace* face = CChatMgr::GetInstance()->GetFacePanel();
    // Show(true) would close the face panel the player is picking from, so in this case only the
    // focus returns to the input box.
    if (screen && face && screen->IsPopup(face)) {
        m_bMinimized = false;
        if (m_ui.m_pRichEditBox) {
            SetFocusChild(m_ui.m_pRichEditBox);
            m_ui.m_pRichEditBox->SetFocus(true);
        }
        return;
    }
    Show(true);
}

void DlgChatP2P::OnMouseMove(CHUDMouseMessage* message)
{
    // The base call comes first because it may set m_pHandler, which the test below reads and may
    // clear.
    CHUDDialog::OnMouseMove(message);
    if (!message)
        return;
    // Over the game world only the label's elements keep the move.
    if (message->m_pHandler == this ||
        (message->m_pHandler == m_Scroll.label && m_Scroll.label && m_Scroll.label->GetHandled() == 0))
        message->m_pHandler = nullptr;
}

void DlgChatP2P::OnMouseWheel(CHUDMouseMessage* message)
{
    CHUDDialog::OnMouseWheel(message);
    if (message)
        m_Scroll.OnWheel(message->m_WheelDelta);
}

void DlgChatP2P::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kKeyEnter) {
        // SendInput returns false when it has sent something, so only sent text enters the input
        // history.
        if (!SendInput() && m_ui.m_pRichEditBox)
            m_ui.m_pRichEditBox->SaveToHistory();
        message->m_pHandler = this;
        return;
    }
    if (message && message->m_Key == kKeyEscape) {
        // Escape ends the conversation: besides hiding the window it sends the leave action for
        // the partner, as OnClose does.
        Show(false);
        m_bMinimized = false;
        SendPartnerAction(kActionLeave, m_Partner);
        message->m_pHandler = this;
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

// The result reads the other way round than one might expect: true means there was nothing to
// send, false that the event was raised. The box is left as it is, and callers save its text to
// the history on false.
bool DlgChatP2P::SendInput()
{
    std::string content;
    if (!m_ui.m_pRichEditBox || !m_ui.m_pRichEditBox->GetContentMarkup(content) || content.empty())
        return true;
    const std::u16string name = Utf8ToWide(m_Partner);
    // The message carries the content as markup, while the partner's name goes in the wide text
    // field, converted from UTF-8.
    RaiseEvent(kEventChatSend, [&] {
        CHUDChatInputMessage message(m_ID);
        message.m_Text = content;
        message.m_WideText = name;
        message.m_Value = int32_t(kChannel);
        return message;
    });
    return false;
}

void DlgChatP2P::AddMessage(const std::string& markup, bool split)
{
    std::string line = markup;
    if (!split) {
        // The header (the first String) and the message on lines of their own.
        const size_t at = line.find("String>");
        // The 7 is the length of the searched text, so the break goes in right behind it: found at
        // offset 40, it is inserted at 47. Markup without a match stays as it is.
        if (at != std::string::npos)
            line.insert(at + 7, "</Paragraph><Paragraph>");
    }
    // The oldest line is dropped before the new one is added, so the history stays within
    // kHistorySize. It stores the line after the split, and ReloadHistory can append it unchanged.
    if (m_History.size() >= kHistorySize)
        m_History.pop_front();
    m_History.push_back(line);
    if (m_Scroll.label)
        m_Scroll.label->AppendContent(line);
    m_Scroll.Layout(this);
    if (m_pLog)
        m_pLog->AddMessage(line);
}

void DlgChatP2P::AddNotice(const char* text)
{
    std::u16string wide;
    // A null text counts as empty. The last argument is false where Utf8ToWide passes true, so the
    // text is not taken as UTF-8 here; it is converted to UTF-8 below for the markup.
    MultiByteToWide(text ? text : "", wide, false);
    // Must come before the markup is built, or characters of the notice could be read as tags.
    EscapeRichText(wide);
    std::string utf8;
    WideToMultiByte(wide.c_str(), utf8, true);
    std::string markup = GetRichMarkupOpen(3);
    std::string element;
    WriteRichString(element, 0, utf8.c_str(), kNoticeColour, 10000);
    // Ends the part that holds the notice and opens a second one whose only content is a space;
    // the outer markup opened with 3 is closed with 3 at the end.
    markup += element + GetRichMarkupClose(2) + GetRichMarkupOpen(2);
    WriteRichString(element, 0, " ", kNoticeColour, 10000);
    markup += element + GetRichMarkupClose(3);
    // Passes split as true because the notice already has its own parts and must not get another
    // break.
    AddMessage(markup, true);
}

void DlgChatP2P::ReloadHistory()
{
    if (m_ui.m_pRichEditBox)
        m_ui.m_pRichEditBox->Reset();
    if (m_Scroll.label) {
        m_Scroll.label->Clear();
        // Appends straight to the label: going through AddMessage would change the history during
        // this loop and write every line into the log a second time.
        for (const std::string& line : m_History)
            m_Scroll.label->AppendContent(line);
    }
    m_Scroll.Layout(this);
}

// Unlike OnClose, this also drops the stored history and the log, so a later ReloadHistory brings
// nothing back.
void DlgChatP2P::ClearAll()
{
    if (m_ui.m_pRichEditBox)
        m_ui.m_pRichEditBox->Reset();
    if (m_Scroll.label)
        m_Scroll.label->Clear();
    m_History.clear();
    if (m_pLog)
        m_pLog->Clear();
    m_Scroll.Layout(this);
}

int DlgChatP2P::InsertFace(int32_t faceId)
{
    return m_ui.m_pRichEditBox ? m_ui.m_pRichEditBox->InsertChatFace(faceId) : 0;
}

int DlgChatP2P::InsertItemLink(CSlotObject* source)
{
    if (!source || source->GetKind() != 2 || !m_ui.m_pRichEditBox)
        return 0;
    // The window is shown first, so it is visible and its input box has the focus when the link
    // goes in. A slot object of another kind than 2 is refused above without opening the window.
    Show(true);
    return m_ui.m_pRichEditBox->InsertItem(source);
}

int DlgChatP2P::InsertItemLinkById(int32_t itemKind, const uint8_t* record)
{
    if (!record || !m_ui.m_pRichEditBox)
        return 0;
    Show(true);
    return m_ui.m_pRichEditBox->InsertItemRecord(itemKind, record);
}

void DlgChatP2P::OnWatching(CHUDMessage*) { RequestViewPlayer(m_Partner.c_str()); }
void DlgChatP2P::OnFriend(CHUDMessage*) { SendPartnerAction(kActionFriend, m_Partner); }
void DlgChatP2P::OnMakeTeam(CHUDMessage*) { SendPartnerAction(kActionTeam, m_Partner); }
void DlgChatP2P::OnBlack(CHUDMessage*) { SendPartnerAction(kActionBlock, m_Partner); }

void DlgChatP2P::OnFace(CHUDMessage*)
{
    DlgChatFace* panel = CChatMgr::GetInstance()->GetFacePanel();
    // Without a panel, or when it does not pop up, it is left without a new owner or handler.
    if (!panel || !panel->PopUpAbove(m_ui.m_pBtnFace))
        return;
    // The panel belongs to the chat manager, not to this window, so it has to be told for which
    // partner it was opened.
    panel->SetOwner(m_Partner.c_str());
    panel->AddEventHandler(CChatMgr::GetInstance(), DlgChatFace::kEventFacePicked, &CChatMgr::OnFacePickedEvent);
}

void DlgChatP2P::OnEnter(CHUDMessage*)
{
    if (!SendInput() && m_ui.m_pRichEditBox)
        m_ui.m_pRichEditBox->SaveToHistory();
}

void DlgChatP2P::OnLog(CHUDMessage*)
{
    if (!m_pLog)
        return;
    if (m_pLog->IsVisible()) {
        m_pLog->Show(false);
        return;
    }
    // A hidden log does not follow the chat window when that is dragged, so it is placed at the
    // right edge anew each time it opens.
    m_pLog->SetPos(HUD_POSITION(GetPos().x + GetSize().width, GetPos().y));
    m_pLog->Show(true);
}

void DlgChatP2P::OnClose(CHUDMessage*)
{
    // Empties only the visible label; m_History and the log keep their lines, and ReloadHistory
    // can fill the label again.
    if (m_Scroll.label)
        m_Scroll.label->Clear();
    m_Scroll.Layout(this);
    Show(false);
    m_bMinimized = false;
    SendPartnerAction(kActionLeave, m_Partner);
}

// Minimizing sends no leave action, so the conversation stays open; the partner's entry in the bar
// stands for the hidden window, and Leave looks for it there.
void DlgChatP2P::OnMin(CHUDMessage*)
{
    m_bMinimized = true;
    Show(false);
    m_bMinimized = true;
    if (DlgChatP2PMin* bar = CChatMgr::GetInstance()->GetP2PMini())
        bar->AddEntry(m_Partner);
}

void DlgChatP2P::OnTextChanged(CHUDMessage*)
{
    // Replacing a command by its face changes the box and may raise the same events again; the
    // flag makes such a nested call return at once.
    if (!m_ui.m_pRichEditBox || m_bApplyingFaces)
        return;
    m_bApplyingFaces = true;
    ApplyFaceShortcuts(m_ui.m_pRichEditBox, LowerChatText(GetPlainText(m_ui.m_pRichEditBox)));
    m_bApplyingFaces = false;
}

void DlgChatP2P::Leave()
{
    DlgChatP2PMin* bar = CChatMgr::GetInstance()->GetP2PMini();
    // Tested before the window is hidden, as the answer depends on its visibility. A window that
    // is neither open nor listed in the bar sends nothing: closing it by button or Escape has
    // already sent the leave action.
    if (IsVisible() || (bar && bar->IsListed(m_Partner))) {
        m_bMinimized = false;
        SendPartnerAction(kActionLeave, m_Partner);
    }
    Show(false);
    ClearAll();
}

uint32_t DlgChatP2P::OnLoginEvent(uint32_t eventId, IMessageReader*)
{
    // Only login and logout are registered, so the other branch is the logout. A login just
    // empties the windows, while a logout first ends an open or minimized conversation.
    if (eventId == INLMSG_S2C_PLAYER_LOGIN)
        ClearAll();
    else
        Leave();
    return 1;
}
