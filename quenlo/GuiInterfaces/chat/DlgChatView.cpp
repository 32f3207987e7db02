/*
 * Shows chat lines in a rich label with its own scroll bar, inside a dialog that can be resized by
 * buttons or a grip. Both AddLine forms append directly while the reader is at the end; otherwise
 * the line is held as markup and the new-message button lights up. Held lines are released on
 * reaching the end, pressing that button, entering the world or filling the buffer. Size changes
 * and new content go through Layout, which places the children and decides whether the view
 * follows the text. Upward resizing keeps the bottom edge fixed and announces the new size by an
 * event.
 */
#include "DlgChatView.h"

#include <algorithm>
#include <tinyxml.h>

#include "ChatLineFormat.h"
#include "ChatMgr.h"
#include "Datalayer.h"
#include "HUDFont.h"
#include "HUDMenu.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDScrollBar.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "InlMsg.h"
#include "DlgChatSpeakerView.h"

namespace {

constexpr int32_t kBtnMenu = 30001;
constexpr int32_t kBtnGrow = 30002;
constexpr int32_t kBtnShrink = 30003;
constexpr int32_t kBtnNewMessage = 30004;
constexpr int32_t kGrip = 30005;
constexpr int32_t kIdleSplitStyle = 1201;
constexpr int32_t kScrollBarWidth = 12;
constexpr int32_t kEventPress = 7;
constexpr int32_t kEventRelease = 8;
constexpr int32_t kEventDrag = 6;
constexpr int32_t kEventClick = 107;
constexpr int32_t kEventScrolled = 122;
constexpr int32_t kDefaultStep = 12;
const char kNewMessageSprite[] = "HUD\\Sprite\\Chat_NewMessage.spr";
// Label events that the view raises again under its own id, so listeners can register with the
// view and need not know the label.
const int32_t kForwardedEvents[] = {1007, 1008, 1006, 1010, 1012, 1013, 1014, 1009, 1015};

// Scales a size by the interface scale, or returns it unscaled while there is no HUD system.
HUD_SIZE Scaled(int32_t width, int32_t height)
{
    HUD_SIZE size(width, height);
    if (GetHUDSystem())
        GetHUDSystem()->ScalePoint(size);
    return size;
}

} // namespace

DlgChatView::DlgChatView() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    m_MinSize = Scaled(115, 85);
    m_MaxSize = Scaled(560, 335);
    const float scale = GetHUDSystem() ? GetHUDSystem()->GetUIScale() : 1.0f;
    // The height step of the grow and shrink buttons; the cast drops the fraction, so a scale of
    // 1.25 gives 17.
    m_Step = int32_t(14.0f * scale);
    m_HeldLines.reserve(kMaxHeldLines);
    Datalayer::GetInstance()->Register(INLMSG_C2C_ENTER_WORLD, NewDatalayerCallback(this, &DlgChatView::OnEnterWorld));
}

DlgChatView::~DlgChatView()
{
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_C2C_ENTER_WORLD, this);
}

// Creates the scroll bar and label, finds the children from the layout and connects them. It
// returns 0 as soon as a part is missing. The anchors must be measured before the first Layout,
// which moves the children by them.
int DlgChatView::OnInitDialog()
{
    m_pScrollBar = new CHUDScrollBar(this, kScrollBarId, HUD_RECT(0, 0, kScrollBarWidth, 10), true);
    // The constructor made it a child; a refused one stays with the dialog.
    if (!HasChild(m_pScrollBar))
        return 0;
    m_pScrollBar->AddEventHandler(this, kEventScrolled, [this](CHUDMessage* message) {
        OnScrolled(int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(0)));
    });
    m_pLabel = new CHUDRichLabel(this, kLabelId, HUD_RECT(0, 0, 10, 10));
    // The constructor made it a child; a refused one stays with the dialog.
    if (!HasChild(m_pLabel))
        return 0;
    // Caps the label's paragraphs, so that a long session does not grow it without limit.
    m_pLabel->SetMaxParagraphs(kMaxLines);
    for (int32_t event : kForwardedEvents)
        m_pLabel->AddEventHandler(this, event, [this, event](CHUDMessage* message) { ForwardLabelEvent(event, message); });

    m_pBtnGrow = GetChildByID(kBtnGrow);
    m_pBtnShrink = GetChildByID(kBtnShrink);
    m_pBtnMenu = GetChildByID(kBtnMenu);
    m_pBtnNewMessage = GetChildByID(kBtnNewMessage);
    m_pGrip = GetChildByID(kGrip);
    if (!m_pBtnGrow || !m_pBtnShrink || !m_pBtnMenu || !m_pBtnNewMessage || !m_pGrip)
        return 0;
    m_pBtnGrow->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { Grow(); });
    m_pBtnShrink->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { Shrink(); });
    m_pBtnMenu->AddEventHandler(this, kEventPress, [this](CHUDMessage*) {
        if (CHUDMenu* menu = GetContextMenu()) {
            const HUD_POSITION at = m_pBtnMenu->GetScreenPos();
            menu->Popup(HUD_POSITION(at.x + m_pBtnMenu->GetRect().width / 2, at.y + m_pBtnMenu->GetRect().height / 2),
                        m_pBtnMenu);
        }
    });
    m_pBtnNewMessage->AddEventHandler(this, kEventClick, [this](CHUDMessage*) {
        if (!m_pScrollBar->IsVisible())
            return;
        // Flushing comes first because its Layout call extends the scroll range; scrolling before
        // that would stop at the old end.
        FlushHeldLines();
        ScrollToEnd();
    });
    m_pBtnNewMessage->SetSprite(kNewMessageSprite);
    m_pBtnNewMessage->ShowSprite(false);
    m_pGrip->AddEventHandler(this, kEventPress, [this](CHUDMessage*) { BeginGripDrag(); });
    m_pGrip->AddEventHandler(this, kEventRelease, [this](CHUDMessage*) { EndGripDrag(); });
    m_pGrip->AddEventHandler(this, kEventDrag, [this](CHUDMessage* message) {
        const auto* drag = static_cast<CHUDNotifyMessage*>(message);
        DragGrip(drag->GetInt(0), drag->GetInt(1));
    });

    const HUD_SIZE size = m_Rect.GetSize();
    // Distances from the dialog's right and bottom edges to a child's corner. A button at x 280 in
    // a dialog 300 wide gets 20, and at width 400 Layout puts it at 380.
    auto fromRightBottom = [&size](CHUDWindow* window) {
        return HUD_POSITION(size.width - window->GetRect().x, size.height - window->GetRect().y);
    };
    m_GrowAnchor = fromRightBottom(m_pBtnGrow);
    m_ShrinkAnchor = fromRightBottom(m_pBtnShrink);
    // This button keeps its distance from the left and bottom edges, whereas the grip below keeps
    // its distance from the right and top edges.
    m_NewMessageAnchor = HUD_POSITION(m_pBtnNewMessage->GetRect().x, size.height - m_pBtnNewMessage->GetRect().y);
    m_GripAnchor = HUD_POSITION(size.width - m_pGrip->GetRect().x, m_pGrip->GetRect().y);
    // The size from the layout replaces the minimum set in the constructor. A caller that wants
    // other limits has to call SetSizeLimits after this point.
    m_MinSize = size;
    // Fills the drag state from the current rectangle, so that it holds real values before the
    // first press.
    BeginGripDrag();
    // The layout's own frame is saved before the idle one replaces it; OnMouseEnter restores it
    // from here.
    m_pLayoutSplit = GetSplitStyle();
    m_pIdleSplit = GetHUDRes() ? GetHUDRes()->GetSplitStyle(kIdleSplitStyle) : nullptr;
    m_pBtnGrow->Show(false);
    m_pBtnShrink->Show(false);
    m_pGrip->Show(false);
    SetSplitStyle(m_pIdleSplit);
    Layout();
    return 1;
}

// Does nothing when nobody listens to the event. The message type is found by dynamic_cast and a
// new message of that type is built with the view's id, so a listener can cast it just as it would
// the label's message. Unrecognised types go on as a plain message without their data.
void DlgChatView::ForwardLabelEvent(int32_t eventId, CHUDMessage* message)
{
    HUD_EVENT_HANDLER* handler = GetEventHandler(eventId);
    if (!handler)
        return;
    // The same message kind again, now from the view.
    if (auto* link = dynamic_cast<CHUDStringMessage*>(message)) {
        RaiseEvent(eventId, [&] {
            CHUDStringMessage copy(eventId, GetID());
            copy.m_Text = link->m_Text;
            copy.m_Value = link->m_Value;
            return copy;
        });
    } else if (auto* item = dynamic_cast<CHUDItemMessage*>(message)) {
        RaiseEvent(eventId, [&] {
            CHUDItemMessage copy(eventId, GetID());
            copy.m_Value = item->m_Value;
            std::copy(std::begin(item->m_Item), std::end(item->m_Item), std::begin(copy.m_Item));
            return copy;
        });
    } else if (auto* pair = dynamic_cast<CHUDIntPairMessage*>(message)) {
        RaiseEvent(eventId, [&] {
            CHUDIntPairMessage copy(eventId, GetID());
            copy.m_Value1 = pair->m_Value1;
            copy.m_Value2 = pair->m_Value2;
            return copy;
        });
    } else {
        RaiseEvent(eventId, [&] { return CHUDMessage(eventId, this, GetID()); });
    }
}

// Places the children for the current size, then sets the scroll state. It returns early while the
// main children do not exist, so it can be called before initialisation.
void DlgChatView::Layout()
{
    if (!m_pLabel || !m_pScrollBar || !m_pBtnMenu)
        return;
    const int32_t width = m_Rect.width, height = m_Rect.height;
    const HUD_RECT& menu = m_pBtnMenu->GetRect();
    const int32_t barTop = menu.y + menu.height;
    // The bar fills the space between the menu button and the new-message button: height 200, bar
    // top 20 and anchor 24 leave 156. The floor of 1 keeps the size positive in a very small
    // dialog.
    const int32_t barHeight = std::max(1, height - m_NewMessageAnchor.y - barTop);
    m_pScrollBar->SetPos(HUD_POSITION(0, barTop));
    m_pScrollBar->SetSize(HUD_SIZE(kScrollBarWidth, barHeight));
    const int32_t labelX = kScrollBarWidth;
    const int32_t labelWidth = std::max(1, width - m_GrowAnchor.x - labelX);
    m_pLabel->SetPos(HUD_POSITION(labelX, 0));
    m_pLabel->SetSize(HUD_SIZE(labelWidth, height));
    m_pBtnGrow->SetPos(HUD_POSITION(width - m_GrowAnchor.x, height - m_GrowAnchor.y));
    m_pBtnShrink->SetPos(HUD_POSITION(width - m_ShrinkAnchor.x, height - m_ShrinkAnchor.y));
    m_pBtnNewMessage->SetPos(HUD_POSITION(m_NewMessageAnchor.x, height - m_NewMessageAnchor.y));
    m_pGrip->SetPos(HUD_POSITION(width - m_GripAnchor.x, m_GripAnchor.y));

    // Read after the label has been resized, since its width can change how lines wrap and so the
    // content height.
    const int32_t content = m_pLabel->GetContentSize()->height;
    const int32_t labelHeight = m_pLabel->GetRect().height;
    if (content > labelHeight) {
        // A hidden bar stands for content that fitted: the view was at its end.
        const bool wasAtEnd = !m_pScrollBar->IsVisible() || m_pScrollBar->IsAtEnd();
        m_pScrollBar->Show(true);
        int32_t step = kDefaultStep;
        if (const HUDFontStyle* font = GetFontStyle(); font && font->font && font->font->GetLineHeight() > 0)
            step = font->font->GetLineHeight();
        m_pScrollBar->SetScrollRange(0, content, labelHeight, step);
        if (m_bScrollToEnd || wasAtEnd) {
            m_pScrollBar->SetScrollPos(content);
            // The offset uses the position read back from the bar, not the content height passed
            // in, so label and bar agree on the position the bar accepted.
            m_pLabel->SetClientOffset(HUD_POSITION(0, -m_pScrollBar->GetScrollPos()));
            m_bScrollToEnd = false;
            ShowNewMessage(false);
        }
    } else {
        // Text shorter than the label is pushed down to sit at the bottom: a label 200 high with
        // 60 of content gets an offset of 140.
        m_pLabel->SetClientOffset(HUD_POSITION(0, labelHeight - content));
        m_pScrollBar->Show(false);
        ShowNewMessage(false);
    }
}

void DlgChatView::ShowNewMessage(bool show)
{
    m_bNewMessage = show;
    if (!m_pBtnNewMessage)
        return;
    if (show)
        m_pBtnNewMessage->SetSpriteLoop(true);
    m_pBtnNewMessage->ShowSprite(show);
}

// Holds the line when the reader has scrolled up, so the text being read does not move; otherwise
// appends it and lays out again. The return value is 1 in every case, even without a label.
int DlgChatView::AddLine(const std::string& markup)
{
    if (!m_pLabel)
        return 1;
    if (m_pScrollBar->IsVisible() && !m_pScrollBar->IsAtEnd()) {
        ShowNewMessage(true);
        m_HeldLines.push_back(markup);
        // A full buffer ends the waiting: the old text is dropped, the held lines take its place
        // and the view jumps to the end. This bounds the memory used while somebody stays scrolled
        // up.
        if (m_HeldLines.size() >= kMaxHeldLines) {
            m_pLabel->Clear();
            FlushHeldLines();
            ScrollToEnd();
        }
        return 1;
    }
    m_pLabel->AppendContent(markup);
    Layout();
    return 1;
}

// Takes a parsed document, with optional elements to put in front and an optional look. When the
// view is at its end the label receives all three directly, with no printing and parsing again.
int DlgChatView::AddLine(const TiXmlDocument& document, const TiXmlElement* lead, const RichStringLook* look)
{
    if (!m_pLabel)
        return 1;
    if (m_pScrollBar->IsVisible() && !m_pScrollBar->IsAtEnd()) {
        TiXmlPrinter printer;
        if (!lead && !look) {
            document.Accept(&printer);
        } else {
            // A held line is kept printed: the look and then the lead go
            // into a copy first.
            TiXmlDocument whole(document);
            TiXmlElement* content = whole.FirstChildElement("Content");
            // The look goes on before the lead is inserted, so it changes only the document's own
            // content.
            if (look)
                StyleChatContent(content, *look);
            TiXmlElement* paragraph = content && lead ? content->FirstChildElement("Paragraph") : nullptr;
            if (paragraph) {
                // Each lead element is inserted before the same original first element, which
                // keeps the lead in its own order.
                TiXmlElement* first = paragraph->FirstChildElement();
                for (const TiXmlElement* element = lead->FirstChildElement(); element;
                     element = element->NextSiblingElement()) {
                    if (first)
                        paragraph->InsertBeforeChild(first, *element);
                    else
                        paragraph->InsertEndChild(*element);
                }
            }
            whole.Accept(&printer);
        }
        // The string form checks the same scroll condition again and so puts the printed line into
        // the buffer.
        return AddLine(std::string(printer.CStr()));
    }
    m_pLabel->AppendDocument(document, kRichAllTags, lead, look);
    Layout();
    return 1;
}

void DlgChatView::FlushHeldLines()
{
    if (!m_pLabel)
        return;
    for (const std::string& line : m_HeldLines)
        m_pLabel->AppendContent(line);
    // Emptied before Layout, so a flush reached again from there would find nothing to append
    // twice.
    m_HeldLines.clear();
    Layout();
}

// A hidden bar means that all the content fits, so there is nothing to scroll. As in Layout, the
// position is read back from the bar before the label is moved.
void DlgChatView::ScrollToEnd()
{
    if (!m_pScrollBar || !m_pScrollBar->IsVisible())
        return;
    int32_t minimum, maximum;
    m_pScrollBar->GetScrollRange(minimum, maximum);
    m_pScrollBar->SetScrollPos(maximum);
    m_pLabel->SetClientOffset(HUD_POSITION(0, -m_pScrollBar->GetScrollPos()));
    ShowNewMessage(false);
}

// Drops the held lines together with the shown ones; otherwise a later flush would bring back
// lines from before the clear.
void DlgChatView::Clear()
{
    if (m_pLabel)
        m_pLabel->Clear();
    m_HeldLines.clear();
    Layout();
    ShowNewMessage(false);
}

// Shared by the bar's event and the mouse wheel. It moves the label to the position and, on
// reaching the end, releases the held lines. The Layout call inside that flush finds the bar at
// its old end and goes on to the new one.
void DlgChatView::ApplyScroll(int32_t position)
{
    m_pLabel->SetClientOffset(HUD_POSITION(m_pLabel->GetClientOffset().x, -position));
    if (m_pScrollBar->IsAtEnd()) {
        ShowNewMessage(false);
        FlushHeldLines();
    }
}

void DlgChatView::OnScrolled(int32_t position)
{
    if (m_pLabel && m_pScrollBar)
        ApplyScroll(position);
}

// On entering the world the view starts at the newest line, with nothing held back.
uint32_t DlgChatView::OnEnterWorld(uint32_t, IMessageReader*)
{
    FlushHeldLines();
    ScrollToEnd();
    return 1;
}

// Takes unscaled sizes. Only the limits change; the current size stays until the next call that
// resizes the view.
void DlgChatView::SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight)
{
    m_MinSize = Scaled(minWidth, minHeight);
    m_MaxSize = Scaled(maxWidth, maxHeight);
}

int32_t DlgChatView::ClampWidth(int32_t width) const
{
    // The minimum is applied last, so it wins if the two limits ever cross.
    return std::max(m_MinSize.width, std::min(width, m_MaxSize.width));
}

int32_t DlgChatView::ClampHeight(int32_t height) const
{
    return std::max(m_MinSize.height, std::min(height, m_MaxSize.height));
}

// Keeps the left edge and height. Unlike the button and grip resizing, this raises no resize
// event, and the same holds for SetRect.
void DlgChatView::SetWidth(int32_t width)
{
    const int32_t clamped = ClampWidth(width);
    if (clamped == m_Rect.width)
        return;
    SetSize(HUD_SIZE(clamped, m_Rect.height));
    Layout();
}

// The size is limited to the allowed range, but the position is taken as given.
void DlgChatView::SetRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    SetPos(HUD_POSITION(x, y));
    SetSize(HUD_SIZE(ClampWidth(width), ClampHeight(height)));
    Layout();
}

// Moves the top edge so that the bottom stays put: from y 400 and height 200, a new height of 214
// gives y 386 and the bottom remains 600. Callers must limit the size themselves.
void DlgChatView::ResizeKeepingBottom(int32_t width, int32_t height)
{
    const HUD_RECT before = m_Rect;
    const int32_t bottom = before.y + before.height;
    SetPos(HUD_POSITION(before.x, bottom - height));
    SetSize(HUD_SIZE(width, height));
    // Compares the rectangle actually reached, so listeners are not told of a resize that changed
    // nothing, such as growing at the maximum height.
    if (m_Rect.x == before.x && m_Rect.y == before.y && m_Rect.width == before.width &&
        m_Rect.height == before.height)
        return;
    Layout();
    RaiseEvent(kEventResized, [this] {
        CHUDNotifyMessage message(kEventResized, this, GetID());
        message.SetWord(0, uint32_t(m_Rect.width));
        message.SetWord(1, uint32_t(m_Rect.height));
        return message;
    });
}

void DlgChatView::Grow()
{
    ResizeKeepingBottom(m_Rect.width, std::min(m_Rect.height + m_Step, m_MaxSize.height));
}

void DlgChatView::Shrink()
{
    ShrinkFromTop(m_Step);
}

// Also called by the loudspeaker view to make room for itself. The minimum height wins over the
// amount asked for, so the view may give up less.
void DlgChatView::ShrinkFromTop(int32_t amount)
{
    ResizeKeepingBottom(m_Rect.width, std::max(m_Rect.height - amount, m_MinSize.height));
}

// Records the size, left edge and bottom edge that DragGrip measures from for the whole drag.
void DlgChatView::BeginGripDrag()
{
    m_DragSize = m_Rect.GetSize();
    m_DragX = m_Rect.x;
    m_DragBottom = m_Rect.y + m_Rect.height;
}

void DlgChatView::EndGripDrag()
{
    m_DragSize = m_Rect.GetSize();
}

// The offsets count from the press, not from the previous call, because the starting size is not
// updated during the drag. Moving up makes the view taller: from 300x200 with the bottom at 600,
// dx 20 and dy -30 give 320x230 at y 370.
void DlgChatView::DragGrip(int32_t dx, int32_t dy)
{
    const int32_t width = ClampWidth(m_DragSize.width + dx);
    int32_t height = ClampHeight(m_DragSize.height - dy);
    if (g_pDlgChatSpeakerView && g_pDlgChatSpeakerView->IsVisible()) {
        CChatMgr* chat = CChatMgr::GetInstance();
        const DlgChatView* other = m_bIsBottom ? chat->GetTopView() : chat->GetBottomView();
        const int32_t otherHeight = other && other != this ? other->GetRect().height : 0;
        // While the loudspeaker view is visible, a height that would take the three windows past
        // the limit is refused and the current one kept. The width still follows the grip.
        if (otherHeight + g_pDlgChatSpeakerView->GetRect().height + height > kStackLimit)
            height = m_Rect.height;
    }
    const HUD_RECT before = m_Rect;
    SetPos(HUD_POSITION(m_DragX, m_DragBottom - height));
    SetSize(HUD_SIZE(width, height));
    if (m_Rect.x == before.x && m_Rect.y == before.y && m_Rect.width == before.width &&
        m_Rect.height == before.height)
        return;
    Layout();
    RaiseEvent(kEventResized, [this] {
        CHUDNotifyMessage message(kEventResized, this, GetID());
        message.SetWord(0, uint32_t(m_Rect.width));
        message.SetWord(1, uint32_t(m_Rect.height));
        return message;
    });
}

// --- Mouse --------------------------------------------------------------------

template <typename Call>
void DlgChatView::PassThrough(CHUDMouseMessage* message, Call call)
{
    call();
    if (message->m_pHandler == this || (message->m_pHandler == m_pLabel && m_pLabel && m_pLabel->GetHandled() == 0))
        message->m_pHandler = nullptr;
}

void DlgChatView::OnLButtonDown(CHUDMouseMessage* m) { PassThrough(m, [&] { CHUDDialog::OnLButtonDown(m); }); }
void DlgChatView::OnLButtonUp(CHUDMouseMessage* m) { PassThrough(m, [&] { CHUDDialog::OnLButtonUp(m); }); }
void DlgChatView::OnMButtonDown(CHUDMouseMessage* m) { PassThrough(m, [&] { CHUDDialog::OnMButtonDown(m); }); }
void DlgChatView::OnMButtonUp(CHUDMouseMessage* m) { PassThrough(m, [&] { CHUDDialog::OnMButtonUp(m); }); }
void DlgChatView::OnRButtonDown(CHUDMouseMessage* m) { PassThrough(m, [&] { CHUDDialog::OnRButtonDown(m); }); }
void DlgChatView::OnRButtonUp(CHUDMouseMessage* m) { PassThrough(m, [&] { CHUDDialog::OnRButtonUp(m); }); }
void DlgChatView::OnLButtonDblClk(CHUDMouseMessage* m) { PassThrough(m, [&] { CHUDDialog::OnLButtonDblClk(m); }); }
void DlgChatView::OnRButtonDblClk(CHUDMouseMessage* m) { PassThrough(m, [&] { CHUDDialog::OnRButtonDblClk(m); }); }
void DlgChatView::OnMouseMove(CHUDMouseMessage* m) { PassThrough(m, [&] { CHUDDialog::OnMouseMove(m); }); }

// Without a visible bar the base class decides. Otherwise a positive wheel delta lowers the
// position and so moves towards older lines, and scrolling down to the end releases the held lines
// through ApplyScroll.
void DlgChatView::OnMouseWheel(CHUDMouseMessage* message)
{
    if (!m_pScrollBar || !m_pScrollBar->IsVisible()) {
        CHUDDialog::OnMouseWheel(message);
        return;
    }
    int32_t minimum, maximum;
    m_pScrollBar->GetScrollRange(minimum, maximum);
    m_pScrollBar->SetScrollPos(m_pScrollBar->GetScrollPos() - message->m_WheelDelta);
    ApplyScroll(m_pScrollBar->GetScrollPos());
    // Unlike the other mouse messages, a wheel turn that scrolled the text is claimed by the view.
    message->m_pHandler = this;
}

// The resize controls and the full frame appear only while the mouse is over the view;
// OnMouseLeave undoes both. The null checks cover a dialog whose children were not found.
void DlgChatView::OnMouseEnter(CHUDMouseMessage* message)
{
    CHUDDialog::OnMouseEnter(message);
    for (CHUDWindow* window : {m_pBtnGrow, m_pBtnShrink, m_pGrip})
        if (window)
            window->Show(true);
    SetSplitStyle(m_pLayoutSplit);
}

void DlgChatView::OnMouseLeave()
{
    CHUDDialog::OnMouseLeave();
    for (CHUDWindow* window : {m_pBtnGrow, m_pBtnShrink, m_pGrip})
        if (window)
            window->Show(false);
    // Set after the base call, so that the idle frame is the one that remains.
    SetSplitStyle(m_pIdleSplit);
}
