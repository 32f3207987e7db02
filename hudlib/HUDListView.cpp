/*
 * Shows rows of cells under a bar of column buttons, inside a frame, and scrolls and sorts them.
 * Calls that change columns or rows pass the work to the column set or the rows window and then
 * mostly run UpdateLayout, which compares the content with the space left and places the bars and
 * the rows. Scrolling is held twice, as a positive bar position and as a negative client offset of
 * the rows window, so code that moves one must bring the other along. Sorting rests on the current
 * sort column and its ascending flag, which header clicks, SortByColumn and Resort share.
 */
#include "HUDListView.h"

#include <algorithm>

#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDLVItem.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDScrollBar.h"
#include "HUDStyles.h"
#include "HUDSystem.h"

namespace {

constexpr int32_t kScrollStep = 10;

// Turns a bar position into a client offset or back. It works in 64 bits because the negative of
// INT32_MIN does not fit in 32.
int32_t Negate32(int32_t value)
{
    return Clamp32(-int64_t(value));
}

} // namespace

CHUDListView::CHUDListView(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDContainer(kHUDTypeListView, parent, id, rect), m_Columns(this)
{
    m_Frame.SetStyle(m_pSplitStyle);
    m_Frame.SetSize(rect.GetSize());
    m_Columns.SetColumnCount(1);
    m_pRows = new CHUDLVWindow(this, -1, rect);
    m_pRows->SetColumnSet(&m_Columns);
    // These three row events are raised again by OnRowEvent under the list view's own id.
    m_pRows->AddEventHandler(this, 117, &CHUDListView::OnRowEvent);
    m_pRows->AddEventHandler(this, 119, &CHUDListView::OnRowEvent);
    m_pRows->AddEventHandler(this, 120, &CHUDListView::OnRowEvent);
    m_pHeader = new CHUDContainer(this, -1, HUD_RECT());
    // Placed at once, so that a list view without columns of its own
    // still shows its rows inside its frame.
    LayoutHeader();
    UpdateLayout();
}

CHUDListView::~CHUDListView() = default;

// The header, rows and bars get their places from LayoutHeader and UpdateLayout, which this method
// does not call.
void CHUDListView::SetSize(const HUD_SIZE& size)
{
    CHUDWindow::SetSize(size);
    m_Frame.SetSize(size);
}

void CHUDListView::SetSplitStyle(const HUDSplitStyle* style)
{
    CHUDWindow::SetSplitStyle(style);
    m_Frame.SetStyle(style);
}

// The menu is kept by the rows window, so the getter below has to ask there too.
void CHUDListView::SetContextMenu(CHUDMenu* menu)
{
    m_pRows->SetContextMenu(menu);
}

CHUDMenu* CHUDListView::GetContextMenu()
{
    return m_pRows->GetContextMenu();
}

void CHUDListView::OnMouseWheel(CHUDMouseMessage* message)
{
    CHUDContainer::OnMouseWheel(message);
    if (!m_pVScroll || !m_pVScroll->IsVisible())
        return;
    // A positive wheel delta lowers the position, towards the first row: 50 with a delta of 20
    // gives 30. The difference is taken in 64 bits so that extreme values cannot overflow.
    m_pVScroll->SetScrollPos(int32_t(std::clamp<int64_t>(int64_t(m_pVScroll->GetScrollPos()) - message->m_WheelDelta,
                                                         INT32_MIN, INT32_MAX)));
    // The position is read back from the bar, so the rows follow what the bar holds and not what
    // was asked for.
    m_pRows->SetClientOffset(HUD_POSITION(m_pRows->GetClientOffset().x, -m_pVScroll->GetScrollPos()));
}

int CHUDListView::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    m_Frame.SetState(0);
    // The frame is drawn before the base class renders, so that the children appear on top of it.
    m_Frame.Draw(GetScreenPos(), message->m_Clip);
    return CHUDContainer::Render(message);
}

// --- columns ------------------------------------------------------------------

int CHUDListView::SetColumnCount(int32_t count)
{
    m_Columns.SetColumnCount(count);
    LayoutHeader();
    UpdateLayout();
    return 1;
}

void CHUDListView::SetHeaderHeight(int32_t height)
{
    m_Columns.SetHeaderHeight(height);
    LayoutHeader();
    UpdateLayout();
}

int CHUDListView::SetColumn(int32_t index, int32_t width, const std::u16string& caption, const std::u16string& tips)
{
    if (index < 0 || index >= m_Columns.GetColumnCount())
        return 0;
    // The earlier button goes first: its id would refuse the new one.
    m_Columns.SetColumn(index, width, caption, nullptr);
    auto* button = new CHUDButton(m_pHeader, kHeaderButtonId + index, HUD_RECT());
    button->AddEventHandler(this, 107, &CHUDListView::OnHeaderClick);
    m_Columns.ApplyHeaderStyles(button);
    button->SetCaption(caption);
    if (!tips.empty())
        button->SetTipsText(tips, true);
    // The column is stored a second time, now with its button, before LayoutHeader places the
    // header buttons through the column set.
    m_Columns.SetColumn(index, width, caption, button);
    LayoutHeader();
    UpdateLayout();
    return 1;
}

int CHUDListView::SetColumnCaption(int32_t index, const std::u16string& text)
{
    CHUDWindow* header = m_Columns.GetHeader(index);
    if (!header)
        return 0;
    // The cast relies on SetColumn having stored a CHUDButton as the column's header.
    static_cast<CHUDButton*>(header)->SetCaption(text);
    return 1;
}

void CHUDListView::ShowHeader(bool show)
{
    m_pHeader->Show(show);
}

// --- cells and rows -------------------------------------------------------------

CHUDLabel* CHUDListView::CreateCellLabel(int32_t column, const std::u16string& text, uint32_t format)
{
    auto* label = new CHUDLabel(m_pRows, -1, HUD_RECT());
    label->SetCaption(text);
    label->SetTextAlign(format);
    const int32_t width = m_Columns.GetColumn(column).width;
    // The column's width is applied with height 0 first, so the text extent is read from a label
    // that already has its final width. Only then is the height known and set.
    label->SetSize(HUD_SIZE(width, 0));
    label->SetSize(HUD_SIZE(width, label->GetTextExtent().height));
    return label;
}

CHUDPicture* CHUDListView::CreateCellPicture(int32_t bgStyleId)
{
    auto* picture = new CHUDPicture(m_pRows, -1, HUD_RECT());
    const HUDBGStyle* style = GetHUDRes()->GetBGStyle(bgStyleId);
    picture->SetBGStyle(style);
    HUD_SIZE size;
    // The picture takes the size of the style's normal state, which is then scaled by the HUD
    // system. With no such style, the default HUD_SIZE goes through the same steps.
    if (style)
        size = HUD_SIZE(style->sets[0].states[kStateNormal].width, style->sets[0].states[kStateNormal].height);
    GetHUDSystem()->ScalePoint(size);
    picture->SetSize(size);
    return picture;
}

CHUDLVItem* CHUDListView::InsertItem(int32_t rowId, int32_t column, CHUDWindow* window, uintptr_t userValue,
                                     uint32_t data)
{
    auto* cell = new CHUDLVItem(m_pRows, rowId, column, window);
    cell->SetUserValue(userValue);
    cell->SetData(data);
    // A refused cell is deleted here, so a caller that gets null has no cell to free.
    if (!m_pRows->AddCell(cell)) {
        delete cell;
        return nullptr;
    }
    UpdateLayout();
    return cell;
}

void CHUDListView::DeleteAllItems(bool deleteWindows)
{
    m_pRows->DeleteAllRows(deleteWindows);
    UpdateLayout();
}

void CHUDListView::TakeAllRows(std::vector<CHUDLVItem*>& rows)
{
    m_pRows->TakeAllRows(rows);
    UpdateLayout();
}

int CHUDListView::DeleteRow(CHUDLVItem* row, bool deleteWindows)
{
    return m_pRows->DeleteRow(row, deleteWindows);
}

void CHUDListView::SetHoverFrameStyle(int32_t splitStyleId)
{
    m_pRows->SetHoverFrameStyle(GetHUDRes()->GetSplitStyle(splitStyleId));
}

void CHUDListView::SetSelectFrameStyle(int32_t splitStyleId)
{
    m_pRows->SetSelectFrameStyle(GetHUDRes()->GetSplitStyle(splitStyleId));
}

void CHUDListView::SetHoverSelectFrameStyle(int32_t splitStyleId)
{
    m_pRows->SetHoverSelectFrameStyle(GetHUDRes()->GetSplitStyle(splitStyleId));
}

// --- sorting ----------------------------------------------------------------------

void CHUDListView::SetColumnSortFunc(int32_t column, HUDLVCompare compare)
{
    if (column < 0 || column >= kSortableColumns)
        return;
    m_SortFunctions[column] = compare;
}

void CHUDListView::ClearAscending()
{
    std::fill(std::begin(m_Ascending), std::end(m_Ascending), false);
}

bool CHUDListView::IsAscending(int32_t column) const
{
    return column >= 0 && column < kSortableColumns && m_Ascending[column];
}

// Sorts in the compare function's own order whatever the earlier direction was, and marks the
// column ascending, so the next click on its header turns it to descending. Columns without a
// compare function leave rows and sort state as they were.
void CHUDListView::SortByColumn(int32_t column)
{
    if (column < 0 || column >= m_Columns.GetColumnCount() || column >= kSortableColumns ||
        !m_SortFunctions[column])
        return;
    m_SortColumn = column;
    m_pRows->SortRows(m_SortFunctions[column]);
    m_pRows->Layout();
    ClearAscending();
    m_Ascending[column] = true;
}

// Repeats the current sort, for example after rows were added, without changing its direction. A
// cleared flag on the sort column means descending, so the rows are sorted and then reversed.
// After ClearSort the column is -1 and nothing happens.
void CHUDListView::Resort()
{
    if (m_SortColumn < 0 || m_SortColumn >= kSortableColumns)
        return;
    m_pRows->SortRows(m_SortFunctions[m_SortColumn]);
    if (!m_Ascending[m_SortColumn])
        m_pRows->ReverseRows();
    m_pRows->Layout();
}

// Forgets the sort column and direction but leaves the rows in their present order.
void CHUDListView::ClearSort()
{
    m_SortColumn = -1;
    ClearAscending();
}

void CHUDListView::OnHeaderClick(CHUDMessage* message)
{
    // An owner that handles 121 takes over completely: it gets the button's id, and no sorting is
    // done here.
    if (GetEventHandler(121)) {
        RaiseNotifyEvent(this, 121, 121, uint32_t(message->GetSenderID()));
        return;
    }
    // The button id gives the column: 5102 - 5100 is column 2.
    const int64_t column = int64_t(message->GetSenderID()) - kHeaderButtonId;
    if (column < 0 || column >= m_Columns.GetColumnCount() || column >= kSortableColumns)
        return;
    HUDLVCompare compare = m_SortFunctions[column];
    if (!compare)
        return;
    m_SortColumn = int32_t(column);
    // The flag tells what the last sort of this column was. A first click sorts and sets it, a
    // second finds it set, sorts, reverses and clears it, and a third starts over. Since the flags
    // of all columns are cleared each time, at most one is set, and a column clicked after another
    // starts ascending.
    if (m_Ascending[column]) {
        m_pRows->SortRows(compare);
        m_pRows->ReverseRows();
        m_pRows->Layout();
        ClearAscending();
    } else {
        m_pRows->SortRows(compare);
        m_pRows->Layout();
        ClearAscending();
        m_Ascending[column] = true;
    }
}

// Copies the two items and the reason word into a new message with the list view as sender, so
// handlers deal with this control and not with its inner rows window.
void CHUDListView::OnRowEvent(CHUDMessage* message)
{
    auto* incoming = static_cast<CHUDNotifyMessage*>(message);
    const int32_t type = incoming->GetType();
    CHUDItem* first = incoming->GetObject<CHUDItem>(0);
    CHUDItem* second = incoming->GetObject<CHUDItem>(1);
    const uint32_t reason = incoming->GetWord(2);
    RaiseEvent(type, [this, type, first, second, reason] {
        CHUDNotifyMessage out(type, this, m_ID);
        out.SetObject(0, first);
        out.SetObject(1, second);
        out.SetWord(2, reason);
        return out;
    });
}

// --- scrolling and layout ---------------------------------------------------------

void CHUDListView::OnVScroll(CHUDMessage* message)
{
    const int32_t position = static_cast<CHUDNotifyMessage*>(message)->GetInt(0);
    m_pRows->SetClientOffset(HUD_POSITION(m_pRows->GetClientOffset().x, Negate32(position)));
}

void CHUDListView::OnHScroll(CHUDMessage* message)
{
    const int32_t position = static_cast<CHUDNotifyMessage*>(message)->GetInt(0);
    m_pRows->SetClientOffset(HUD_POSITION(Negate32(position), m_pRows->GetClientOffset().y));
    // The header moves sideways with the rows, which keeps the buttons above their columns; its y
    // stays 0.
    m_pHeader->SetClientOffset(HUD_POSITION(Negate32(position), 0));
}

// Takes a client offset, not a bar position: y = -30 sets the vertical bar to 30.
void CHUDListView::SetScrollPos(const HUD_POSITION& offset)
{
    m_pRows->SetClientOffset(offset);
    if (m_pVScroll)
        m_pVScroll->SetScrollPos(Negate32(offset.y));
}

bool CHUDListView::GetVScrollInfo(int32_t& position, int32_t& maximum) const
{
    // Without a visible vertical bar both output values stay untouched, so the caller must check
    // the result before using them.
    if (!m_pVScroll || !m_pVScroll->IsVisible())
        return false;
    int32_t minimum = 0;
    position = m_pVScroll->GetScrollPos();
    m_pVScroll->GetScrollRange(minimum, maximum);
    return true;
}

// Brings the frame up to the present style and size and returns its centre piece, the area inside
// the borders that header, rows and bars share.
HUD_RECT CHUDListView::RefreshFrame()
{
    m_Frame.SetStyle(m_pSplitStyle);
    m_Frame.SetSize(GetSize());
    return m_Frame.GetPieceRect(1, 1);
}

HUD_SIZE CHUDListView::GetIdealSize()
{
    RefreshFrame();
    const HUD_RECT topLeft = m_Frame.GetPieceRect(0, 0);
    const HUD_RECT bottomRight = m_Frame.GetPieceRect(2, 2);
    const HUD_SIZE content = m_pRows->GetContentSize();
    // The wider of columns and cells counts. With borders of 4 on each side, columns of 200 and
    // content of 180, the width is 4 + 200 + 4 = 208. Scroll bars are not part of the sum.
    const int64_t width =
        int64_t(topLeft.width) + std::max(m_Columns.GetTotalWidth(), content.width) + bottomRight.width;
    const int64_t height =
        int64_t(topLeft.height) + m_Columns.GetHeaderHeight() + content.height + bottomRight.height;
    return HUD_SIZE(Clamp32(width), Clamp32(height));
}

// Lays the rows out again while keeping the scroll position as far as the bars allow. The offset
// is saved first because UpdateLayout writes a new one, and the rows are laid out before
// UpdateLayout because it works from their content size.
void CHUDListView::UpdateScrollBars()
{
    const HUD_POSITION kept = m_pRows->GetClientOffset();
    m_pRows->Layout();
    UpdateLayout();
    HUD_POSITION offset = m_pRows->GetClientOffset();
    if (m_pVScroll && m_pVScroll->IsVisible()) {
        // A saved offset of -40 asks the bar for 40. If the bar then holds 25, the rows go to -25.
        m_pVScroll->SetScrollPos(Negate32(kept.y));
        offset.y = -m_pVScroll->GetScrollPos();
    }
    if (m_pHScroll && m_pHScroll->IsVisible()) {
        m_pHScroll->SetScrollPos(Negate32(kept.x));
        offset.x = -m_pHScroll->GetScrollPos();
    }
    m_pRows->SetClientOffset(offset);
    m_pHeader->SetClientOffset(HUD_POSITION(offset.x, 0));
}

void CHUDListView::LayoutHeader()
{
    const HUD_RECT centre = RefreshFrame();
    // Button positions start at 0, 0 because the buttons are children of the header bar, which
    // itself is moved to the centre piece.
    m_Columns.LayoutHeaders(HUD_POSITION(0, 0));
    m_pHeader->SetPos(centre.GetPos());
    m_pHeader->SetSize(HUD_SIZE(centre.width, m_Columns.GetHeaderHeight()));
}

void CHUDListView::UpdateLayout()
{
    // Worked wide: sizes and header heights come from layout files.
    const HUD_RECT centre = RefreshFrame();
    int64_t cx = centre.x, cy = centre.y, cw = centre.width, ch = centre.height;
    const int32_t headerHeight = m_Columns.GetHeaderHeight();
    // The header takes its height off the top: a centre at y 4 with height 200 and a header of 20
    // leaves the rows 180 from y 24.
    if (headerHeight != 0) {
        cy += headerHeight;
        ch -= headerHeight;
    }
    const HUD_SIZE content = m_pRows->GetContentSize();
    // Both needs are judged by the space before a bar takes its share. Content that fits exactly
    // needs no bar.
    const bool needV = content.height > ch;
    const bool needH = content.width > cw;
    // A bar is made the first time it is needed and afterwards only shown or hidden, so its event
    // handler is added once.
    if (needV && !m_pVScroll) {
        m_pVScroll = new CHUDScrollBar(this, -1, HUD_RECT(0, 0, 0, Clamp32(ch)), true);
        m_pVScroll->AddEventHandler(this, 122, &CHUDListView::OnVScroll);
    }
    if (needH && !m_pHScroll) {
        m_pHScroll = new CHUDScrollBar(this, -1, HUD_RECT(0, 0, Clamp32(cw), 0), false);
        m_pHScroll->AddEventHandler(this, 122, &CHUDListView::OnHScroll);
    }
    // A bar's position comes from the rows window's offset as it stands:
    // the rows are back at their start unless the offset says otherwise.
    const HUD_POSITION offset = m_pRows->GetClientOffset();
    HUD_POSITION rows;
    if (needV && needH) {
        // The bars give their own thickness, which the code below keeps while setting their
        // length.
        const int32_t vw = m_pVScroll->GetSize().width;
        const int32_t hh = m_pHScroll->GetSize().height;
        m_pVScroll->SetPos(HUD_POSITION(Clamp32(cx + cw - vw), Clamp32(cy)));
        // Each bar stops short of the other, leaving the corner free: with ch 180 and a horizontal
        // bar 16 high, the vertical bar is 164 long.
        m_pVScroll->SetSize(HUD_SIZE(vw, Clamp32(ch - hh)));
        m_pHScroll->SetPos(HUD_POSITION(Clamp32(cx), Clamp32(cy + ch - hh)));
        m_pHScroll->SetSize(HUD_SIZE(Clamp32(cw - vw), hh));
        m_pVScroll->Show(true);
        m_pHScroll->Show(true);
        // The bars are subtracted before the ranges are set, since the range needs the extent in
        // which rows remain visible.
        cw -= vw;
        ch -= hh;
        m_pVScroll->SetScrollRange(0, content.height, Clamp32(ch), kScrollStep);
        m_pHScroll->SetScrollRange(0, content.width, Clamp32(cw), kScrollStep);
        m_pVScroll->SetScrollPos(offset.y);
        m_pHScroll->SetScrollPos(offset.x);
        rows = HUD_POSITION(-m_pHScroll->GetScrollPos(), -m_pVScroll->GetScrollPos());
    } else if (needV) {
        const int32_t vw = m_pVScroll->GetSize().width;
        m_pVScroll->SetPos(HUD_POSITION(Clamp32(cx + cw - vw), Clamp32(cy)));
        m_pVScroll->SetSize(HUD_SIZE(vw, Clamp32(ch)));
        m_pVScroll->Show(true);
        if (m_pHScroll)
            m_pHScroll->Show(false);
        cw -= vw;
        m_pVScroll->SetScrollRange(0, content.height, Clamp32(ch), kScrollStep);
        m_pVScroll->SetScrollPos(offset.y);
        // With only one bar in use, the other direction goes back to 0, as there is nothing to
        // scroll to.
        rows = HUD_POSITION(0, -m_pVScroll->GetScrollPos());
    } else if (needH) {
        const int32_t hh = m_pHScroll->GetSize().height;
        m_pHScroll->SetPos(HUD_POSITION(Clamp32(cx), Clamp32(cy + ch - hh)));
        m_pHScroll->SetSize(HUD_SIZE(Clamp32(cw), hh));
        m_pHScroll->Show(true);
        if (m_pVScroll)
            m_pVScroll->Show(false);
        ch -= hh;
        m_pHScroll->SetScrollRange(0, content.width, Clamp32(cw), kScrollStep);
        m_pHScroll->SetScrollPos(offset.x);
        rows = HUD_POSITION(-m_pHScroll->GetScrollPos(), 0);
    } else {
        if (m_pVScroll)
            m_pVScroll->Show(false);
        if (m_pHScroll)
            m_pHScroll->Show(false);
    }
    // Reached from all four cases, with cw and ch now reduced by the bars in use, so the rows
    // window ends where a bar begins.
    m_pRows->SetClientOffset(rows);
    m_pHeader->SetClientOffset(HUD_POSITION(rows.x, 0));
    m_pRows->SetPos(HUD_POSITION(Clamp32(cx), Clamp32(cy)));
    m_pRows->SetSize(HUD_SIZE(Clamp32(cw), Clamp32(ch)));
}
