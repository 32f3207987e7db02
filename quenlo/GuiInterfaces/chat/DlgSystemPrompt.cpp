/*
 * Keeps a scrolling log of coloured texts in a rich label beside a scroll bar, in a dialog that is
 * resized with its bottom right corner fixed. Texts from other windows, notifications and timers
 * all pass through AddTextA, which appends them, runs Layout and then decides whether the
 * new-message sprite shows. Layout places the children and sets the range of the bar. The bar
 * holds the scroll position, and MoveText carries it over to the label, so a change of position
 * has to be followed by MoveText. OnInitDialog must have created the label and the bar before
 * texts are accepted.
 */
#include "DlgSystemPrompt.h"

#include <algorithm>

#include "ChatMgr.h"
#include "ChatSpec.h"
#include "Datalayer.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDScrollBar.h"
#include "HUDStyles.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "KyvTime.h"
#include "RichTextMarkup.h"
#include "SoundSamples.h"
#include "SpecPointers.h"
#include "ClientInterfaces.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kIdleSplitStyle = 1201;
constexpr int32_t kScrollBarWidth = 12;
constexpr int32_t kTextId = 5000;
constexpr int32_t kScrollBarId = 5001;
constexpr int32_t kBulletinList = 2;
const char kNewMessageSprite[] = "HUD\\Sprite\\Chat_NewMessage.spr";
const uint32_t kEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT, INLMSG_GS2C_BOTTOM_PROMPT,
                            INLMSG_CHAT_BULLETIN_UPDATE};

// The first colour of the style; all bits set without any style.
uint32_t StyleColour(int32_t styleId)
{
    const HUDColorStyle* style = GetHUDRes() ? GetHUDRes()->GetColorStyle(styleId) : nullptr;
    return style ? style->colors[0][0] : 0xFFFFFFFFu;
}

} // namespace

DlgSystemPrompt::DlgSystemPrompt() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgSystemPrompt, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t event : kEvents)
        events->Register(event, NewDatalayerCallback(this, &DlgSystemPrompt::OnDatalayerEvent));
}

DlgSystemPrompt::~DlgSystemPrompt()
{
    DeleteTimers();
    if (g_pDlgSystemPrompt == this)
        g_pDlgSystemPrompt = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t event : kEvents)
            events->Unregister(event, this);
}

int DlgSystemPrompt::OnInitDialog()
{
    // Taken before SetSplitStyle below switches to the idle style; afterwards the dialog's own
    // style could no longer be read from it.
    m_pOwnSplit = GetSplitStyle();
    m_pIdleSplit = GetHUDRes() ? GetHUDRes()->GetSplitStyle(kIdleSplitStyle) : nullptr;
    m_pResize = GetChildByName("DlgSystem_Prompt_ResizeButton");
    m_pGetBottom = GetChildByName("DlgSystem_Prompt_GetBottom");
    if (!m_pResize || !m_pGetBottom)
        return 0;
    // Events 7 and 8 both store the present size as the base from which OnResizeDrag subtracts the
    // offsets of event 6.
    m_pResize->AddEventHandler(this, 7, [this](CHUDMessage*) { m_PressSize = m_Rect.GetSize(); });
    m_pResize->AddEventHandler(this, 8, [this](CHUDMessage*) { m_PressSize = m_Rect.GetSize(); });
    m_pResize->AddEventHandler(this, 6, [this](CHUDMessage* message) {
        const auto* drag = static_cast<CHUDNotifyMessage*>(message);
        OnResizeDrag(drag->GetInt(0), drag->GetInt(1));
    });
    m_pGetBottom->AddEventHandler(this, 107, [this](CHUDMessage*) { ScrollToEnd(); });
    m_pGetBottom->SetSprite(kNewMessageSprite);
    m_pGetBottom->ShowSprite(false);
    m_pScrollBar = new CHUDScrollBar(this, kScrollBarId, HUD_RECT(0, 0, kScrollBarWidth, 10), true);
    // The constructor made it a child; a refused one stays with the dialog.
    if (!HasChild(m_pScrollBar))
        return 0;
    m_pScrollBar->AddEventHandler(this, 122, [this](CHUDMessage* message) {
        MoveText(int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(0)));
    });
    m_pText = new CHUDRichLabel(this, kTextId, HUD_RECT(0, 0, 10, 10));
    // The constructor made it a child; a refused one stays with the dialog.
    if (!HasChild(m_pText))
        return 0;
    m_pText->SetMaxParagraphs(kMaxParagraphs);
    m_HomeSize = m_Rect.GetSize();
    m_HomePos = m_Rect.GetPos();
    // The anchor is the bottom right corner: a dialog at (10, 300) of size 300 x 150 has it at
    // (310, 450).
    m_Anchor = HUD_POSITION(m_HomePos.x + m_HomeSize.width, m_HomePos.y + m_HomeSize.height);
    m_PressSize = m_HomeSize;
    Layout();
    // Starts in the state that OnMouseLeave sets: no resize button and the idle frame.
    m_pResize->Show(false);
    SetSplitStyle(m_pIdleSplit);
    return 1;
}

// Places the children in the client area and then brings the scrolling in line with the content.
// It has to run after each change of size or text.
void DlgSystemPrompt::Layout()
{
    if (!m_pText || !m_pScrollBar)
        return;
    // Inside the frame's client area, as the frame of the layout draws it
    // (the idle frame only changes the look).
    CHUDSplitFrame& frame = GetFrame();
    frame.SetStyle(m_pOwnSplit);
    frame.SetState(0);
    frame.SetSize(GetSize());
    const HUD_RECT client = frame.GetPieceRect(1, 1);
    const int32_t left = client.x, top = client.y, width = client.width, height = client.height;
    const int32_t resizeWidth = m_pResize->GetRect().width;
    // The bar keeps the width its arrows need.
    m_pScrollBar->SetSize(HUD_SIZE(kScrollBarWidth, std::max(1, height)));
    // Read back after SetSize, because the bar may be wider than the width asked for.
    const int32_t barWidth = m_pScrollBar->GetRect().width;
    m_pScrollBar->SetPos(HUD_POSITION(left + width - barWidth, top));
    m_pText->SetPos(HUD_POSITION(left + resizeWidth, top));
    // The label gets what the resize button and the bar leave: a client width of 300 with a button
    // of 16 and a bar of 12 gives 272. The lower limit of 1 keeps a tiny dialog from giving a zero
    // or negative size.
    m_pText->SetSize(HUD_SIZE(std::max(1, width - resizeWidth - barWidth), std::max(1, height)));
    const HUD_RECT& button = m_pGetBottom->GetRect();
    m_pGetBottom->SetPos(HUD_POSITION(left + width - button.width, top + height - button.height));
    // Measured after the label has its new size, so that the height belongs to that size.
    const int32_t content = m_pText->GetContentSize()->height;
    if (content > height) {
        // A hidden bar stands for content that fitted: the view was at its end.
        const bool wasAtEnd = !m_pScrollBar->IsVisible() || m_pScrollBar->IsAtEnd();
        // Both Show and SetScrollRange change what wasAtEnd is read from, so they must come after
        // it.
        m_pScrollBar->Show(true);
        m_pGetBottom->Enable(true);
        m_pScrollBar->SetScrollRange(0, content, height, 10);
        // The view follows the end only if it was there already. A player who has scrolled up is
        // not pulled away from the lines being read.
        if (m_bFirstLayout || wasAtEnd) {
            m_pScrollBar->SetScrollPos(content);
            // The position is read back from the bar, since it need not be the value just asked
            // for.
            MoveText(m_pScrollBar->GetScrollPos());
        }
    } else {
        // Everything fits, so an offset left from earlier scrolling is taken back; otherwise the
        // first lines would stay out of view.
        m_pText->SetClientOffset(HUD_POSITION(0, 0));
        m_pScrollBar->Show(false);
        m_pGetBottom->Enable(false);
    }
    m_bFirstLayout = false;
}

void DlgSystemPrompt::ShowNewMessage(bool show)
{
    m_bNewMessage = show;
    if (m_pGetBottom)
        m_pGetBottom->ShowSprite(show);
}

void DlgSystemPrompt::MoveText(int32_t position)
{
    if (!m_pText || !m_pScrollBar)
        return;
    // The offset is the negative position: position 40 moves the text up by 40.
    m_pText->SetClientOffset(HUD_POSITION(0, -position));
    if (m_pScrollBar->IsAtEnd())
        ShowNewMessage(false);
}

void DlgSystemPrompt::ScrollToEnd()
{
    // A hidden bar means that the content fits, so there is no end to scroll to.
    if (!m_pScrollBar || !m_pScrollBar->IsVisible())
        return;
    int32_t minimum, maximum;
    m_pScrollBar->GetScrollRange(minimum, maximum);
    m_pScrollBar->SetScrollPos(maximum);
    MoveText(m_pScrollBar->GetScrollPos());
}

void DlgSystemPrompt::AddText(const std::u16string& text, uint32_t colour)
{
    std::string narrow;
    WideToMultiByte(text.c_str(), narrow, false);
    AddTextA(narrow.c_str(), colour);
}

void DlgSystemPrompt::AddTextA(const char* text, uint32_t colour)
{
    if (!m_pText || !text)
        return;
    std::string document;
    TextToRichMarkup(document, 0, text, 0, colour, kTextFontStyle);
    m_pText->AppendContent(document);
    // Layout must come before the test below. It moves a view that was at its end to the new end,
    // so the sprite is switched on only when the player has scrolled up.
    Layout();
    if (m_pScrollBar->IsVisible() && !m_pScrollBar->IsAtEnd())
        ShowNewMessage(true);
}

void DlgSystemPrompt::PlaceAboveChatInput()
{
    // Puts the bottom edge on the top edge of the input: with the input at y 700 and a height of
    // 150, the prompt goes to y 550. Without an input dialog it stays where it is.
    if (CHUDWindow* input = FindWorldDialog("DlgChat_Input"))
        SetPos(HUD_POSITION(m_Rect.x, input->GetRect().y - m_Rect.height));
    // The new place becomes the one Reset returns to, and the anchor moves along with it.
    m_HomePos = m_Rect.GetPos();
    m_Anchor = HUD_POSITION(m_HomePos.x + m_HomeSize.width, m_HomePos.y + m_HomeSize.height);
}

void DlgSystemPrompt::OnResizeDrag(int32_t dx, int32_t dy)
{
    // The offsets count from the press, so they are applied to the size at that time; applied to
    // the current size, they would add up with each move. Dragging left or up enlarges: a press
    // width of 300 with dx -50 gives 350, and a dx of -300 stops at 500.
    const HUD_SIZE size(std::clamp(m_PressSize.width - dx, m_MinSize.width, m_MaxSize.width),
                        std::clamp(m_PressSize.height - dy, m_MinSize.height, m_MaxSize.height));
    // The position follows from the clamped size, so the bottom right corner stays put even when a
    // limit is reached. With the anchor at x 600, a width of 350 gives x 250.
    const HUD_POSITION pos(m_Anchor.x - size.width, m_Anchor.y - size.height);
    if (pos.x == m_Rect.x && pos.y == m_Rect.y && size.width == m_Rect.width && size.height == m_Rect.height)
        return;
    SetPos(pos);
    SetSize(size);
    Layout();
}

void DlgSystemPrompt::Reset()
{
    // The text is cleared first, so that Layout below measures the emptied log.
    if (m_pText)
        m_pText->Clear();
    SetPos(m_HomePos);
    SetSize(m_HomeSize);
    Layout();
    ShowNewMessage(false);
    // Bulletins stay silent from here until the next bulletin update rebuilds the timers.
    DeleteTimers();
}

void DlgSystemPrompt::OnBottomPrompt(IMessageReader* reader)
{
    // Without a reader the style and sound become -1 and the text empty, so nothing is looked up
    // or played.
    HSTRING handle = reader ? reader->ReadStringHandle() : nullptr;
    const int32_t style = reader ? int32_t(reader->ReadBits(32)) : -1;
    const int32_t sound = reader ? int32_t(reader->ReadBits(32)) : -1;
    const char* text = handle && g_pLTClient ? g_pLTClient->GetStringData(handle) : nullptr;
    AddTextA(text ? text : "", style == -1 ? 0xFFFFFFFFu : StyleColour(style));
    if (sound != -1 && g_pDataTemplate && g_pSoundSampleMgr)
        g_pSoundSampleMgr->PlaySoundEx(sound, 0, -1, 0);
    // Freed only after AddTextA has built its markup from the text, which belongs to the handle.
    if (handle && g_pLTClient)
        g_pLTClient->FreeString(handle);
}

void DlgSystemPrompt::DeleteTimers()
{
    StopBulletinTimers(m_Timers);
}

void DlgSystemPrompt::RebuildTimers()
{
    // Comes before the check of the list, so that timers of an earlier list never outlive it.
    DeleteTimers();
    const std::vector<BulletinEntry>* list = g_pChatSpec ? g_pChatSpec->GetChannelList(kBulletinList) : nullptr;
    if (!list)
        return;
    StartBulletinTimers(*list, [this] { return NewTimerCallback(this, &DlgSystemPrompt::OnTimer); }, m_Timers);
}

void DlgSystemPrompt::OnTimer(CTimer* timer)
{
    if (!g_pChatSpec || !timer)
        return;
    if (const BulletinEntry* entry = g_pChatSpec->FindChannel(kBulletinList, timer->GetUserData()))
        AddTextA(entry->strText.c_str(), StyleColour(int32_t(entry->nColourStyle)));
}

uint32_t DlgSystemPrompt::OnDatalayerEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        PlaceAboveChatInput();
        break;
    case INLMSG_S2C_PLAYER_LOGOUT:
        Reset();
        break;
    case INLMSG_GS2C_BOTTOM_PROMPT:
        OnBottomPrompt(reader);
        break;
    case INLMSG_CHAT_BULLETIN_UPDATE:
        RebuildTimers();
        break;
    default:
        return 0;
    }
    return 1;
}

// The base class handler runs first, because it may set m_pHandler. If the dialog itself or its
// label took the message, the mark is removed again, as if no window had taken it; the buttons and
// the scroll bar keep theirs. Wheel messages do not come through here.
template <typename Call>
void DlgSystemPrompt::PassThrough(CHUDMouseMessage* message, Call call)
{
    call();
    if (message->m_pHandler == this || (m_pText && message->m_pHandler == m_pText))
        message->m_pHandler = nullptr;
}

void DlgSystemPrompt::OnLButtonDown(CHUDMouseMessage* m) { PassThrough(m, [&] { CHUDDialog::OnLButtonDown(m); }); }
void DlgSystemPrompt::OnLButtonUp(CHUDMouseMessage* m) { PassThrough(m, [&] { CHUDDialog::OnLButtonUp(m); }); }
void DlgSystemPrompt::OnRButtonDown(CHUDMouseMessage* m) { PassThrough(m, [&] { CHUDDialog::OnRButtonDown(m); }); }
void DlgSystemPrompt::OnRButtonUp(CHUDMouseMessage* m) { PassThrough(m, [&] { CHUDDialog::OnRButtonUp(m); }); }
void DlgSystemPrompt::OnLButtonDblClk(CHUDMouseMessage* m) { PassThrough(m, [&] { CHUDDialog::OnLButtonDblClk(m); }); }
void DlgSystemPrompt::OnMouseMove(CHUDMouseMessage* m) { PassThrough(m, [&] { CHUDDialog::OnMouseMove(m); }); }

void DlgSystemPrompt::OnMouseWheel(CHUDMouseMessage* message)
{
    if (!m_pScrollBar || !m_pScrollBar->IsVisible()) {
        CHUDDialog::OnMouseWheel(message);
        return;
    }
    // A positive delta scrolls towards the start: from position 200, a delta of 120 asks for 80.
    m_pScrollBar->SetScrollPos(m_pScrollBar->GetScrollPos() - message->m_WheelDelta);
    MoveText(m_pScrollBar->GetScrollPos());
    // Marks the wheel message as taken, even when the bar was already at its limit and nothing
    // moved.
    message->m_pHandler = this;
}

void DlgSystemPrompt::OnMouseEnter(CHUDMouseMessage* message)
{
    CHUDDialog::OnMouseEnter(message);
    if (m_pResize)
        m_pResize->Show(true);
    // Changing the frame needs no new Layout, because Layout measures with m_pOwnSplit whichever
    // style is showing.
    SetSplitStyle(m_pOwnSplit);
}

void DlgSystemPrompt::OnMouseLeave()
{
    CHUDDialog::OnMouseLeave();
    if (m_pResize)
        m_pResize->Show(false);
    SetSplitStyle(m_pIdleSplit);
}
