/*
 * Puts a framed list together from a strip of header buttons, a rows window below it and scroll
 * bars that are made when the content first outgrows the area. LayoutHeader sizes the header from
 * the column set and UpdateLayout gives the rows what is left, so changes of size, style or
 * columns run both in that order, while item changes need only the second. The scroll state is the
 * rows window's client offset, the negative of the bar positions; its x is copied to the header.
 * Row events are raised again in the list's own name, and item calls are passed to m_pRows.
 */
#include "HUDList.h"

#include <algorithm>

#include "HUDButton.h"
#include "HUDListItem.h"
#include "HUDListWindow.h"
#include "HUDScrollBar.h"
#include "HUDText.h"

namespace {
constexpr int32_t kScrollStep = 10;

// Turns scroll positions into client offsets and back. The value is widened first because the
// negative of -2147483648 doesn't fit in 32 bits; Clamp32 brings the result back into range.
int32_t Negate32(int32_t value)
{
    return Clamp32(-int64_t(value));
}

} // namespace

CHUDList::CHUDList(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDContainer(kHUDTypeList, parent, id, rect), m_Columns(this)
{
    m_Frame.SetStyle(m_pSplitStyle);
    m_Frame.SetSize(rect.GetSize());
    m_Columns.SetColumnCount(1);
    // The rows window and the header start with empty rectangles; the two layout calls at the end
    // size them, so both must exist by then.
    m_pRows = new CHUDListWindow(this, kRowsId, HUD_RECT());
    m_pRows->SetColumns(&m_Columns);
    m_pRows->AddEventHandler(this, 117, &CHUDList::OnRowEvent);
    m_pRows->AddEventHandler(this, 119, &CHUDList::OnRowEvent);
    m_pRows->AddEventHandler(this, 120, &CHUDList::OnRowEvent);
    m_pHeader = new CHUDContainer(this, kHeaderId, HUD_RECT());
    LayoutHeader();
    UpdateLayout();
}

CHUDList::~CHUDList() = default;

void CHUDList::SetSize(const HUD_SIZE& size)
{
    CHUDContainer::SetSize(size);
    LayoutHeader();
    UpdateLayout();
}

void CHUDList::SetSplitStyle(const HUDSplitStyle* style)
{
    CHUDContainer::SetSplitStyle(style);
    LayoutHeader();
    UpdateLayout();
}

void CHUDList::SetFocus(bool focus)
{
    CHUDContainer::SetFocus(focus);
    // Focus is asked for again because the base class may not have taken it. The rows window
    // becomes the focus child, so that it can handle the arrow keys.
    if (focus && GetFocus())
        SetFocusChild(m_pRows);
}

void CHUDList::SetContextMenu(CHUDMenu* menu)
{
    m_pRows->SetContextMenu(menu);
}

CHUDMenu* CHUDList::GetContextMenu()
{
    return m_pRows->GetContextMenu();
}

// The frame is given the current style and size before it is asked for the piece, since it may
// still hold those of an earlier draw or layout.
HUD_RECT CHUDList::GetClientArea()
{
    m_Frame.SetStyle(m_pSplitStyle);
    m_Frame.SetSize(GetSize());
    return m_Frame.GetPieceRect(1, 1);
}

void CHUDList::LayoutHeader()
{
    const HUD_RECT client = GetClientArea();
    m_Columns.LayoutHeaders(HUD_POSITION(0, 0));
    m_pHeader->SetPos(client.GetPos());
    m_pHeader->SetSize(HUD_SIZE(client.width, m_Columns.GetHeaderHeight()));
}

// UpdateLayout makes each bar once and afterwards only shows or hides it. It passes 0 for the
// thickness and then reads the actual one back from the bar.
CHUDScrollBar* CHUDList::MakeScrollBar(int32_t id, bool vertical, const HUD_SIZE& size)
{
    auto* bar = new CHUDScrollBar(this, id, HUD_RECT(HUD_POSITION(), size), vertical);
    bar->AddEventHandler(this, 122, vertical ? &CHUDList::OnVScroll : &CHUDList::OnHScroll);
    return bar;
}

void CHUDList::UpdateLayout()
{
    // Worked wide: sizes and header heights come from layout files.
    const HUD_RECT area = GetClientArea();
    int64_t cx = area.x, cy = area.y, cw = area.width, ch = area.height;
    const int32_t headerHeight = m_Columns.GetHeaderHeight();
    if (headerHeight != 0) {
        cy += headerHeight;
        ch -= headerHeight;
    }
    const HUD_SIZE content = m_pRows->GetContentSize();
    const HUD_POSITION offset = m_pRows->GetClientOffset();
    HUD_POSITION rows;
    // Picks the bars by comparing the content with the area below the header. For an area of 200
    // by 100 and a header of 20, the height left is 80, so content of 200 by 120 needs only the
    // vertical bar.
    const bool fitsV = ch >= content.height;
    const bool fitsH = cw >= content.width;
    if (fitsV && fitsH) {
        if (m_pHScroll)
            m_pHScroll->Show(false);
        if (m_pVScroll)
            m_pVScroll->Show(false);
    } else if (fitsV) {
        if (!m_pHScroll)
            m_pHScroll = MakeScrollBar(kHScrollId, false, HUD_SIZE(Clamp32(cw), 0));
        const int32_t hh = m_pHScroll->GetSize().height;
        m_pHScroll->SetPos(HUD_POSITION(Clamp32(cx), Clamp32(cy + ch - hh)));
        m_pHScroll->SetSize(HUD_SIZE(Clamp32(cw), hh));
        m_pHScroll->Show(true);
        if (m_pVScroll)
            m_pVScroll->Show(false);
        // The height is cut only after the bar has been placed, because its position is counted
        // from the full height.
        ch -= hh;
        m_pHScroll->SetScrollRange(0, content.width, Clamp32(cw), kScrollStep);
        m_pHScroll->SetScrollPos(Negate32(offset.x));
        // The position is read back from the bar instead of reusing the old offset, so the rows
        // follow the value that the bar accepted.
        rows = HUD_POSITION(-m_pHScroll->GetScrollPos(), 0);
    } else {
        if (!m_pVScroll)
            m_pVScroll = MakeScrollBar(kVScrollId, true, HUD_SIZE(0, Clamp32(ch)));
        const int32_t vw = m_pVScroll->GetSize().width;
        if (!fitsH) {
            if (!m_pHScroll)
                m_pHScroll = MakeScrollBar(kHScrollId, false, HUD_SIZE(Clamp32(cw), 0));
            const int32_t hh = m_pHScroll->GetSize().height;
            // Each bar is shortened by the other's thickness, which keeps the corner free. An area
            // of 200 by 80 with bars 12 thick gives a vertical bar of 12 by 68, a horizontal one
            // of 188 by 12 and rows of 188 by 68.
            m_pVScroll->SetPos(HUD_POSITION(Clamp32(cx + cw - vw), Clamp32(cy)));
            m_pVScroll->SetSize(HUD_SIZE(vw, Clamp32(ch - hh)));
            m_pHScroll->SetPos(HUD_POSITION(Clamp32(cx), Clamp32(cy + ch - hh)));
            m_pHScroll->SetSize(HUD_SIZE(Clamp32(cw - vw), hh));
            m_pVScroll->Show(true);
            m_pHScroll->Show(true);
            cw -= vw;
            ch -= hh;
            m_pVScroll->SetScrollRange(0, content.height, Clamp32(ch), kScrollStep);
            m_pHScroll->SetScrollRange(0, content.width, Clamp32(cw), kScrollStep);
            m_pVScroll->SetScrollPos(Negate32(offset.y));
            m_pHScroll->SetScrollPos(Negate32(offset.x));
            rows = HUD_POSITION(-m_pHScroll->GetScrollPos(), -m_pVScroll->GetScrollPos());
        } else {
            m_pVScroll->SetPos(HUD_POSITION(Clamp32(cx + cw - vw), Clamp32(cy)));
            m_pVScroll->SetSize(HUD_SIZE(vw, Clamp32(ch)));
            m_pVScroll->Show(true);
            if (m_pHScroll)
                m_pHScroll->Show(false);
            cw -= vw;
            m_pVScroll->SetScrollRange(0, content.height, Clamp32(ch), kScrollStep);
            m_pVScroll->SetScrollPos(Negate32(offset.y));
            rows = HUD_POSITION(0, -m_pVScroll->GetScrollPos());
        }
    }
    m_pRows->SetClientOffset(rows);
    // The header follows the rows sideways, so its buttons stay above their columns, but it never
    // takes their y.
    m_pHeader->SetClientOffset(HUD_POSITION(rows.x, 0));
    m_pRows->SetPos(HUD_POSITION(Clamp32(cx), Clamp32(cy)));
    m_pRows->SetSize(HUD_SIZE(Clamp32(cw), Clamp32(ch)));
}

void CHUDList::OnVScroll(CHUDMessage* message)
{
    const int32_t position = static_cast<CHUDNotifyMessage*>(message)->GetInt(0);
    m_pRows->SetClientOffset(HUD_POSITION(m_pRows->GetClientOffset().x, Negate32(position)));
}

void CHUDList::OnHScroll(CHUDMessage* message)
{
    const int32_t position = static_cast<CHUDNotifyMessage*>(message)->GetInt(0);
    m_pRows->SetClientOffset(HUD_POSITION(Negate32(position), m_pRows->GetClientOffset().y));
    // The header has its own client offset and has to be moved along with the rows, or the
    // captions would leave their columns.
    m_pHeader->SetClientOffset(HUD_POSITION(Negate32(position), 0));
}

void CHUDList::OnMouseWheel(CHUDMouseMessage* message)
{
    CHUDContainer::OnMouseWheel(message);
    if (!m_pVScroll || !m_pVScroll->IsVisible())
        return;
    // A positive delta moves towards the top: position 50 with delta 20 becomes 30. The offset is
    // then taken from the bar, not from this sum, so any limit that the bar applies holds for the
    // rows too.
    m_pVScroll->SetScrollPos(int32_t(int64_t(m_pVScroll->GetScrollPos()) - message->m_WheelDelta));
    m_pRows->SetClientOffset(HUD_POSITION(m_pRows->GetClientOffset().x, -m_pVScroll->GetScrollPos()));
}

int CHUDList::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    m_Frame.SetStyle(m_pSplitStyle);
    m_Frame.SetSize(GetSize());
    // The frame goes first so that the header, rows and bars are drawn over it.
    m_Frame.Draw(GetScreenPos(), message->m_Clip);
    return CHUDContainer::Render(message);
}

// Rebuilds the event with the list as sender, so handlers see the list and its id, not the inner
// rows window. The values are copied out first, so the callback doesn't depend on the incoming
// message.
void CHUDList::OnRowEvent(CHUDMessage* message)
{
    auto* incoming = static_cast<CHUDNotifyMessage*>(message);
    const int32_t type = incoming->GetType();
    const uint32_t reason = incoming->GetWord(2);
    CHUDItem* first = incoming->GetObject<CHUDItem>(0);
    CHUDItem* second = incoming->GetObject<CHUDItem>(1);
    RaiseEvent(type, [this, type, first, second, reason] {
        CHUDNotifyMessage out(type, this, m_ID);
        out.SetObject(0, first);
        out.SetObject(1, second);
        out.SetWord(2, reason);
        return out;
    });
}

void CHUDList::OnHeaderClick(CHUDMessage* message)
{
    // Passes the id of the clicked button, which is kHeaderButtonId plus the column; a receiver
    // subtracts the base to get the column.
    RaiseNotifyEvent(this, 121, 121, uint32_t(message->GetSenderID()));
}

int CHUDList::SetColumnCount(int32_t count)
{
    m_Columns.SetColumnCount(count);
    // The pointer is the same as before; it is handed over again because the set behind it has
    // changed.
    m_pRows->SetColumns(&m_Columns);
    LayoutHeader();
    UpdateLayout();
    return 1;
}

int CHUDList::SetColumnInfo(int32_t column, int32_t width, const std::u16string& caption)
{
    if (column < 0 || column >= m_Columns.GetColumnCount())
        return 0;
    // The old button goes first: its id would refuse the new one.
    m_Columns.SetColumn(column, width, caption, nullptr);
    auto* button = new CHUDButton(m_pHeader, kHeaderButtonId + column, HUD_RECT());
    button->AddEventHandler(this, 107, &CHUDList::OnHeaderClick);
    m_Columns.ApplyHeaderStyles(button);
    button->SetCaption(caption);
    // If the set refuses the button, it is deleted from the header here, as no column refers to
    // it.
    if (!m_Columns.SetColumn(column, width, caption, button)) {
        m_pHeader->DeleteChild(button);
        return 0;
    }
    m_pRows->SetColumns(&m_Columns);
    LayoutHeader();
    UpdateLayout();
    return 1;
}

void CHUDList::SetHeaderHeight(int32_t height)
{
    m_Columns.SetHeaderHeight(height);
    LayoutHeader();
    UpdateLayout();
}

void CHUDList::SetHeaderStyles(const HUDColorStyle* color, const HUDBGStyle* bg, const HUDSplitStyle* split,
                               const HUDFontStyle* font)
{
    m_Columns.SetHeaderColorStyle(color);
    m_Columns.SetHeaderBGStyle(bg);
    m_Columns.SetHeaderSplitStyle(split);
    m_Columns.SetHeaderFontStyle(font);
}

// Widens the last column to fill the client area and never narrows it. With a client width of 300
// and columns of 100, 80 and 60, the total is 240 and the last becomes 60 + 300 - 240 = 120.
// Columns already wider than the area keep their widths.
void CHUDList::FitLastColumn()
{
    const int32_t count = m_Columns.GetColumnCount();
    const HUD_RECT client = GetClientArea();
    const int32_t total = m_Columns.GetTotalWidth();
    if (count > 0 && client.width >= total) {
        const int32_t last = count - 1;
        const int32_t width = int32_t(int64_t(m_Columns.GetColumn(last).width) + client.width - total);
        m_Columns.SetColumnWidth(last, width);
        if (CHUDWindow* header = m_Columns.GetHeader(last))
            header->SetSize(HUD_SIZE(width, header->GetSize().height));
        m_pRows->SetColumns(&m_Columns);
    }
    LayoutHeader();
    UpdateLayout();
}

CHUDListItem* CHUDList::InsertItem(const std::u16string& text, int32_t index)
{
    CHUDListItem* row = m_pRows->InsertItem(text, index);
    if (row)
        UpdateLayout();
    return row;
}

void CHUDList::DeleteAllItems()
{
    // The layout is redone only when the rows window reports a change.
    if (m_pRows->DeleteAllItems())
        UpdateLayout();
}

int CHUDList::SetItemText(CHUDItem* item, const std::u16string& text)
{
    if (!m_pRows->SetItemText(item, text))
        return 0;
    UpdateLayout();
    return 1;
}

CHUDListItem* CHUDList::GetItem(int32_t index) const
{
    return m_pRows->GetItem(index);
}

int32_t CHUDList::GetItemCount() const
{
    return m_pRows->GetItemCount();
}

// The row item itself stands for column 0, and its cells start at column 1, so column 3 is
// GetCell(2). The kind is checked first because the cast is valid only for list items.
CHUDItem* CHUDList::GetChildItem(CHUDItem* item, int32_t column) const
{
    if (!item || item->GetKind() != kHUDItemList || column < 0)
        return nullptr;
    if (column == 0)
        return item;
    return static_cast<CHUDListItem*>(item)->GetCell(column - 1);
}

const std::u16string& CHUDList::GetItemText(CHUDItem* item) const
{
    if (!item || item->GetKind() != kHUDItemList)
        return kHUDNoText;
    return static_cast<CHUDListItem*>(item)->GetText();
}

int32_t CHUDList::IndexOf(CHUDItem* item) const
{
    return m_pRows->IndexOf(item);
}

CHUDListItem* CHUDList::GetSelectedItem() const
{
    return m_pRows->GetSelectedItem();
}

// An index without a row returns null and leaves the selection alone, whereas SetSelectedItem
// clears it for an item that isn't a row here.
CHUDListItem* CHUDList::SelectItemAt(int32_t index)
{
    CHUDListItem* row = m_pRows->GetItem(index);
    if (row)
        m_pRows->SetSelectedItem(row);
    return row;
}

void CHUDList::SetSelectedItem(CHUDItem* item)
{
    // Only a row of this list can be its selection.
    const int32_t index = m_pRows->IndexOf(item);
    // Fetching the row by index also gives it the list item type without a cast.
    m_pRows->SetSelectedItem(index < 0 ? nullptr : m_pRows->GetItem(index));
}

void CHUDList::SetRightButtonSelects(bool on)
{
    m_pRows->SetRightClickSelects(on);
}
