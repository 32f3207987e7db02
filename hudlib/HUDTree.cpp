/*
 * Keeps a frame, an inner tree window and two scroll bars in step. The inner window holds the
 * items, and its client offset is the scroll place, the negative of a bar's position. Operations
 * that change the items or their expansion go to the inner window first and then, unless it
 * reports failure, to Relayout, which sizes the frame, decides which bars are needed and sets the
 * offset again. Bar events and the mouse wheel move the offset directly, without a new layout.
 * Selections from the inner window pass through OnInnerSelection to the tree's own handlers.
 */
#include "HUDTree.h"

#include "HUDScrollBar.h"
#include "HUDTreeItem.h"
#include "HUDTreeWindow.h"

namespace {
constexpr int32_t kInnerId = 5000;
constexpr int32_t kScrollStep = 10;

void Hide(CHUDScrollBar* bar)
{
    if (bar)
        bar->Show(false);
}

// Range (0, total, page, 10) and the position snapped into it.
int32_t SetBar(CHUDScrollBar* bar, int32_t total, int32_t page, int32_t position)
{
    bar->SetScrollRange(0, total, page, kScrollStep);
    bar->SetScrollPos(position);
    return bar->GetScrollPos();
}
} // namespace

// create is called only for a bar that is both needed and missing, and its result is used without
// a null test. A caller that already has both bars, such as CHUDTree, can pass an empty function;
// calling an empty one would throw.
void LayOutScrolledContent(CHUDSplitFrame& frame, CHUDWindow* inner, CHUDScrollBar*& horizontal,
                           CHUDScrollBar*& vertical, const std::function<CHUDScrollBar*(bool vertical)>& create,
                           const HUD_SIZE& content)
{
    HUD_RECT client = frame.GetPieceRect(1, 1);
    HUD_POSITION offset = inner->GetClientOffset();
    // Both needs are judged against the whole client area, before a bar takes its share of it.
    const bool tall = client.height < content.height;
    const bool wide = client.width < content.width;
    if (tall && !vertical)
        vertical = create(true);
    if (wide && !horizontal)
        horizontal = create(false);
    if (tall && wide) {
        const int32_t barWidth = vertical->GetSize().width;
        const int32_t barHeight = horizontal->GetSize().height;
        vertical->SetPos(HUD_POSITION(client.x + client.width - barWidth, client.y));
        vertical->SetSize(HUD_SIZE(barWidth, client.height - barHeight));
        horizontal->SetPos(HUD_POSITION(client.x, client.y + client.height - barHeight));
        horizontal->SetSize(HUD_SIZE(client.width - barWidth, barHeight));
        vertical->Show(true);
        horizontal->Show(true);
        // The client shrinks before SetBar runs, so that a bar's page is the part really visible.
        // In a 200x100 client with bars 16 thick, the pages are 84 high and 184 wide.
        client.width -= barWidth;
        client.height -= barHeight;
        // Offset and bar position have opposite signs: offset -50 asks for position 50, and the
        // position the bar accepts, say 30 after the content shrank, comes back as offset -30.
        offset.y = -SetBar(vertical, content.height, client.height, -offset.y);
        offset.x = -SetBar(horizontal, content.width, client.width, offset.x);
    } else if (tall) {
        const int32_t barWidth = vertical->GetSize().width;
        vertical->SetPos(HUD_POSITION(client.x + client.width - barWidth, client.y));
        vertical->SetSize(HUD_SIZE(barWidth, client.height));
        vertical->Show(true);
        Hide(horizontal);
        client.width -= barWidth;
        offset = HUD_POSITION(0, -SetBar(vertical, content.height, client.height, -offset.y));
    } else if (wide) {
        const int32_t barHeight = horizontal->GetSize().height;
        horizontal->SetPos(HUD_POSITION(client.x, client.y + client.height - barHeight));
        horizontal->SetSize(HUD_SIZE(client.width, barHeight));
        horizontal->Show(true);
        Hide(vertical);
        client.height -= barHeight;
        offset = HUD_POSITION(-SetBar(horizontal, content.width, client.width, offset.x), 0);
    } else {
        // All the content fits, so a leftover offset is dropped; otherwise part of the content
        // would stay scrolled out of view.
        Hide(horizontal);
        Hide(vertical);
        offset = HUD_POSITION();
    }
    inner->SetClientOffset(offset);
    inner->SetPos(client.GetPos());
    inner->SetSize(client.GetSize());
}

CHUDTree::CHUDTree(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDContainer(kHUDTypeTree, parent, id, rect)
{
    const HUD_RECT local(0, 0, rect.width, rect.height);
    m_pWindow = new CHUDTreeWindow(this, kInnerId, local);
    m_pHorizontal = new CHUDScrollBar(this, 5001, local, false);
    m_pVertical = new CHUDScrollBar(this, 5002, local, true);
    m_pHorizontal->Show(false);
    m_pVertical->Show(false);
    // The handlers reach the window and both bars through this, so all three are created before
    // the first handler is registered.
    m_pWindow->AddEventHandler(this, 4, [this](CHUDMessage*) { Relayout(); });
    m_pWindow->AddEventHandler(this, 117, [this](CHUDMessage* message) { OnInnerSelection(message); });
    // The event's first number is the bar's position; its negative becomes the offset on that
    // bar's axis, and the other axis keeps its value.
    m_pHorizontal->AddEventHandler(this, 122, [this](CHUDMessage* message) {
        const HUD_POSITION offset = m_pWindow->GetClientOffset();
        m_pWindow->SetClientOffset(
            HUD_POSITION(-static_cast<CHUDNotifyMessage*>(message)->GetInt(0), offset.y));
    });
    m_pVertical->AddEventHandler(this, 122, [this](CHUDMessage* message) {
        const HUD_POSITION offset = m_pWindow->GetClientOffset();
        m_pWindow->SetClientOffset(
            HUD_POSITION(offset.x, -static_cast<CHUDNotifyMessage*>(message)->GetInt(0)));
    });
    Relayout();
}

CHUDTree::~CHUDTree() = default;

void CHUDTree::Relayout()
{
    // The layout reads the frame's inner piece, which depends on the frame's style and size, so
    // both are set first.
    m_Frame.SetStyle(m_pSplitStyle);
    m_Frame.SetSize(GetSize());
    m_pWindow->SetBGStyle(m_pBGStyle);
    LayOutScrolledContent(m_Frame, m_pWindow, m_pHorizontal, m_pVertical, nullptr, m_pWindow->GetContentSize());
}

void CHUDTree::SetSize(const HUD_SIZE& size)
{
    // The base class takes the new size first, because Relayout reads it back through GetSize.
    CHUDContainer::SetSize(size);
    Relayout();
}

void CHUDTree::SetSplitStyle(const HUDSplitStyle* style)
{
    CHUDContainer::SetSplitStyle(style);
    Relayout();
}

void CHUDTree::OnMouseWheel(CHUDMouseMessage* message)
{
    CHUDContainer::OnMouseWheel(message);
    if (!m_pVertical || !m_pVertical->IsVisible())
        return;
    // A positive delta scrolls towards the top: position 40 and delta 10 ask for 30. The position
    // is read back for the offset, since the bar may have limited it.
    m_pVertical->SetScrollPos(m_pVertical->GetScrollPos() - message->m_WheelDelta);
    const HUD_POSITION offset = m_pWindow->GetClientOffset();
    m_pWindow->SetClientOffset(HUD_POSITION(offset.x, -m_pVertical->GetScrollPos()));
}

int CHUDTree::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    // The frame goes first, so that the inner window and the bars are drawn over it.
    m_Frame.Draw(GetScreenPos(), message->m_Clip);
    return CHUDContainer::Render(message);
}

// Passes the selection on under the tree's own id. The values are taken out of the inner message
// first and captured by copy, so the lambda that builds the new message does not refer to the old
// one.
void CHUDTree::OnInnerSelection(CHUDMessage* message)
{
    const auto* inner = static_cast<CHUDNotifyMessage*>(message);
    void* item = inner->GetObject<void>(0);
    void* previous = inner->GetObject<void>(1);
    const uint32_t flag = inner->GetWord(2);
    RaiseEvent(117, [this, item, previous, flag] {
        CHUDNotifyMessage selection(117, nullptr, m_ID);
        selection.SetObject(0, item);
        selection.SetObject(1, previous);
        selection.SetWord(2, flag);
        return selection;
    });
}

// Indexes the top-level items, which are the children of the inner window's root; an index outside
// their range gives nullptr.
CHUDTreeItem* CHUDTree::GetItem(int32_t index)
{
    return m_pWindow->GetRoot()->GetChild(index);
}

int32_t CHUDTree::GetItemCount()
{
    return m_pWindow->GetRoot()->GetChildCount();
}

CHUDTreeItem* CHUDTree::GetChildItem(CHUDItem* item, int32_t index)
{
    CHUDTreeItem* tree = AsTreeItem(item);
    return tree ? tree->GetChild(index) : nullptr;
}

int32_t CHUDTree::GetChildCount(CHUDItem* item)
{
    CHUDTreeItem* tree = AsTreeItem(item);
    return tree ? tree->GetChildCount() : 0;
}

int CHUDTree::IsExpanded(CHUDItem* item)
{
    CHUDTreeItem* tree = AsTreeItem(item);
    return tree && tree->HasState(kHUDItemExpanded) ? 1 : 0;
}

void CHUDTree::SetItemColor(CHUDItem* item, uint32_t argb)
{
    if (CHUDTreeItem* tree = AsTreeItem(item))
        tree->SetCaptionColor(argb);
}

CHUDTreeItem* CHUDTree::InsertItem(const std::u16string& text, int32_t index)
{
    CHUDTreeItem* item = m_pWindow->InsertItem(text, index);
    if (item)
        Relayout();
    return item;
}

CHUDTreeItem* CHUDTree::InsertChildItem(CHUDItem* parent, const std::u16string& text, int32_t index)
{
    CHUDTreeItem* item = m_pWindow->InsertChildItem(parent, text, index);
    if (item)
        Relayout();
    return item;
}

int CHUDTree::DeleteItem(CHUDItem* item)
{
    const int deleted = m_pWindow->DeleteItem(item);
    if (deleted)
        Relayout();
    return deleted;
}

void CHUDTree::DeleteAllItems()
{
    m_pWindow->DeleteAllItems();
    Relayout();
}

int CHUDTree::ExpandItem(CHUDItem* item)
{
    const int done = m_pWindow->ExpandItem(item);
    if (done)
        Relayout();
    return done;
}

void CHUDTree::ExpandAll()
{
    m_pWindow->ExpandAll();
    Relayout();
}

void CHUDTree::CollapseAll()
{
    m_pWindow->CollapseAll();
    Relayout();
}

int CHUDTree::SelectItem(CHUDItem* item)
{
    if (!m_pWindow->SelectItem(item))
        return 0;
    // The bar's visibility and range must match the current content before the item's place can
    // serve as a scroll position. Without a visible vertical bar the offset stays as the layout
    // left it.
    Relayout();
    HUD_POSITION at;
    if (m_pVertical->IsVisible() && m_pWindow->GetItemPos(at, item)) {
        m_pVertical->SetScrollPos(at.y);
        const HUD_POSITION offset = m_pWindow->GetClientOffset();
        m_pWindow->SetClientOffset(HUD_POSITION(offset.x, -m_pVertical->GetScrollPos()));
    }
    return 1;
}
