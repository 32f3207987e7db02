/*
 * Puts a frame and two scroll bars around an editing view and keeps the three in step. The view
 * owns text and caret and reports through events: 4 for changed text leads to Relayout, 5 for a
 * moved caret to FollowCaret. Scroll positions are counted upwards from 0 while the view's client
 * offset is their negative, so each transfer between bar and view flips the sign. Changes of size,
 * split style or font also end in Relayout, which decides anew which bars are needed.
 */
#include "HUDMultilineEditBox.h"

#include <algorithm>
#include <climits>

#include "HUDInput.h"
#include "HUDMultilineEditBoxView.h"
#include "HUDScrollBar.h"
#include "HUDStyles.h"

CHUDMultilineEditBox::CHUDMultilineEditBox(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDContainer(kHUDTypeMultilineEditBox, parent, id, rect)
{
    const HUD_RECT local(0, 0, rect.width, rect.height);
    m_pView = new CHUDMultilineEditBoxView(this, 5000, local);
    // Relayout and FollowCaret use both bars, so neither event may be raised before the bars below
    // have been created.
    m_pView->AddEventHandler(this, 4, [this](CHUDMessage*) { Relayout(); });
    m_pView->AddEventHandler(this, 5, [this](CHUDMessage*) { FollowCaret(); });
    m_pHorizontal = new CHUDScrollBar(this, 5001, local, false);
    m_pVertical = new CHUDScrollBar(this, 5002, local, true);
    m_pHorizontal->Show(false);
    m_pVertical->Show(false);
    // Only the bar's own axis changes: position 30 becomes x offset -30, and y keeps its value.
    m_pHorizontal->AddEventHandler(this, 122, [this](CHUDMessage* message) {
        const HUD_POSITION offset = m_pView->GetClientOffset();
        m_pView->SetClientOffset(HUD_POSITION(-static_cast<CHUDNotifyMessage*>(message)->GetInt(0), offset.y));
    });
    m_pVertical->AddEventHandler(this, 122, [this](CHUDMessage* message) {
        const HUD_POSITION offset = m_pView->GetClientOffset();
        m_pView->SetClientOffset(HUD_POSITION(offset.x, -static_cast<CHUDNotifyMessage*>(message)->GetInt(0)));
    });
    Relayout();
}

CHUDMultilineEditBox::~CHUDMultilineEditBox() = default;

int32_t CHUDMultilineEditBox::CaretFollowingOffset(int32_t clientHeight, int32_t contentHeight)
{
    const int64_t caret = m_pView->GetCaretPos().y;
    const int64_t height = m_pView->GetCaretSize().height;
    int64_t offset = m_pView->GetClientOffset().y;
    // A caret above the visible part is brought exactly to the top edge.
    if (caret + offset < 0)
        offset = -caret;
    // With a client height of 100, a caret 20 high at y 150 and offset 0, the bottom is at 170, so
    // the offset becomes 100 - 40 - 150 = -90. The caret then spans 60 to 80, with one caret
    // height free below it.
    if (height + caret + offset > clientHeight)
        offset = clientHeight - 2 * height - caret; // one caret height above the bottom
    m_pVertical->SetScrollRange(0, contentHeight, clientHeight, 1);
    m_pVertical->SetScrollPos(int32_t(std::clamp<int64_t>(-offset, INT32_MIN, INT32_MAX)));
    // Read back from the bar rather than returned from offset, so that view and bar agree even if
    // the bar adjusted the position.
    return -m_pVertical->GetScrollPos();
}

int32_t CHUDMultilineEditBox::HorizontalOffset(int32_t clientWidth, int32_t contentWidth)
{
    m_pHorizontal->SetScrollRange(0, contentWidth, clientWidth, 1);
    m_pHorizontal->SetScrollPos(-m_pView->GetClientOffset().x);
    return -m_pHorizontal->GetScrollPos();
}

void CHUDMultilineEditBox::Relayout()
{
    m_Frame.SetStyle(m_pSplitStyle);
    m_Frame.SetSize(GetSize());
    HUD_RECT client = m_Frame.GetPieceRect(1, 1);
    const HUD_SIZE content = m_pView->GetContentSize();
    // Both choices are made against the frame's full centre, before either bar takes its strip
    // from the client area.
    const bool vertical = content.height > client.height;
    const bool horizontal = content.width > client.width;
    const int32_t barWidth = m_pVertical->GetSize().width;
    const int32_t barHeight = m_pHorizontal->GetSize().height;
    if (vertical) {
        m_pVertical->SetPos(HUD_POSITION(client.x + client.width - barWidth, client.y));
        // With both bars shown the vertical one stops short by the other's height, and the
        // horizontal one uses the already narrowed width, so they don't overlap in the corner.
        m_pVertical->SetSize(HUD_SIZE(barWidth, client.height - (horizontal ? barHeight : 0)));
        client.width -= barWidth;
    }
    if (horizontal) {
        m_pHorizontal->SetPos(HUD_POSITION(client.x, client.y + client.height - barHeight));
        m_pHorizontal->SetSize(HUD_SIZE(client.width, barHeight));
        client.height -= barHeight;
    }
    m_pVertical->Show(vertical);
    m_pHorizontal->Show(horizontal);
    HUD_POSITION offset;
    if (vertical)
        offset.y = CaretFollowingOffset(client.height, content.height);
    if (horizontal)
        offset.x = HorizontalOffset(client.width, content.width);
    m_pView->SetClientOffset(offset);
    m_pView->SetPos(client.GetPos());
    m_pView->SetSize(client.GetSize());
}

void CHUDMultilineEditBox::FollowCaret()
{
    // The frame's whole centre: the bars are neither moved nor shown here.
    const HUD_RECT client = m_Frame.GetPieceRect(1, 1);
    const HUD_SIZE content = m_pView->GetContentSize();
    const bool vertical = content.height > client.height;
    const bool horizontal = content.width > client.width;
    if (!vertical && !horizontal)
        return;
    HUD_POSITION offset;
    if (vertical)
        offset.y = CaretFollowingOffset(client.height, content.height);
    if (horizontal)
        offset.x = HorizontalOffset(client.width, content.width);
    m_pView->SetClientOffset(offset);
}

void CHUDMultilineEditBox::SetSize(const HUD_SIZE& size)
{
    CHUDContainer::SetSize(size);
    Relayout();
}

void CHUDMultilineEditBox::SetColorStyle(const HUDColorStyle* style)
{
    CHUDContainer::SetColorStyle(style);
    m_pView->SetColorStyle(style);
}

void CHUDMultilineEditBox::SetSplitStyle(const HUDSplitStyle* style)
{
    CHUDContainer::SetSplitStyle(style);
    Relayout();
}

void CHUDMultilineEditBox::SetFontStyle(const HUDFontStyle* style)
{
    // The view must have the new font before Relayout runs, because the content size is the sum of
    // its lines as laid out in that font.
    CHUDContainer::SetFontStyle(style);
    m_pView->SetFontStyle(style);
    Relayout();
}

int CHUDMultilineEditBox::SetTipsText(const std::u16string& text, bool show)
{
    // Both calls are made before the results are combined, so a refusal by the box doesn't keep
    // the tip from the view.
    const int own = CHUDContainer::SetTipsText(text, show);
    const int view = m_pView->SetTipsText(text, show);
    return own && view ? 1 : 0;
}

void CHUDMultilineEditBox::OnMouseWheel(CHUDMouseMessage* message)
{
    CHUDContainer::OnMouseWheel(message);
    if (!m_pVertical->IsVisible())
        return;
    // A positive delta scrolls towards the start: position 50 with delta 20 becomes 30. The view's
    // offset is then set from the position the bar actually holds.
    m_pVertical->SetScrollPos(m_pVertical->GetScrollPos() - message->m_WheelDelta);
    const HUD_POSITION offset = m_pView->GetClientOffset();
    m_pView->SetClientOffset(HUD_POSITION(offset.x, -m_pVertical->GetScrollPos()));
}

int CHUDMultilineEditBox::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    // Disabled outranks focus, and focus outranks hover. A disabled state passed down in the
    // message counts like the box's own.
    int32_t state = kStateNormal;
    if (message->m_State == kStateDisable || !m_bEnabled)
        state = kStateDisable;
    else if (GetFocus())
        state = kStateFocus;
    else if (IsMouseOver())
        state = kStateHover;
    m_Frame.SetStyle(m_pSplitStyle);
    m_Frame.SetSize(GetSize());
    m_Frame.SetState(state);
    // The frame goes first so that whatever the base class renders afterwards lies over it.
    m_Frame.Draw(GetScreenPos(), message->m_Clip);
    DrawTipsAtPointer();
    return CHUDContainer::Render(message);
}

void CHUDMultilineEditBox::SetText(const std::u16string& text)
{
    // SetLines only clamps the old caret, so it is moved to the end next, which also drops a
    // selection made in the old text. The event comes last, because Relayout reads the caret.
    // Neither the maximum length nor the read-only flag is applied here.
    m_pView->SetLines(text);
    m_pView->MoveCaretToEnd();
    m_pView->RaiseTextChanged();
}

void CHUDMultilineEditBox::GetText(std::u16string& out) const
{
    out = m_pView->GetText();
}

std::u16string CHUDMultilineEditBox::GetText() const
{
    return m_pView->GetText();
}

void CHUDMultilineEditBox::SetMaxLength(int32_t units)
{
    // Counted in character weights, not characters, with -1 for no limit. Text already present is
    // not shortened.
    m_pView->m_MaxLength = units;
}

void CHUDMultilineEditBox::SetReadOnly(int32_t flag)
{
    m_pView->m_bReadOnly = flag;
}
