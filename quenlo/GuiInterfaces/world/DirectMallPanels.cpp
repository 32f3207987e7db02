/*
 * Decides by the data table which windows get a shop panel and keeps the panels beside them.
 * Showing a window goes through Attach: find the key, find or make the panel of that key, place
 * it, refresh it. Hiding goes over all table rows by name, while raising and dragging work only
 * with panels that exist already. Without the data table nothing is attached or detached.
 */
#include "DirectMallPanels.h"
#include "DlgDirectMall.h"

#include <cstring>
#include <string>

#include <DataRecords.h>

#include "DataTemplate.h"
#include "DialogFactory.h"
#include "HUDScreen.h"
#include "HUDWindow.h"
#include "HUDWindowManager.h"
#include "ClientHUDBinding.h"

namespace {

// The GUI name of a row, cut at its field's end.
std::string GuiName(const DirectMallTemplate& row)
{
    return std::string(row.szGUIName, strnlen(row.szGUIName, sizeof(row.szGUIName)));
}

bool HasName(const CHUDWindow* window)
{
    return window && !window->GetWindowName().empty();
}

// The direct child of that name (null for a window that holds none).
CHUDWindow* ChildNamed(CHUDWindow* window, const std::string& name)
{
    auto* container = dynamic_cast<CHUDContainer*>(window);
    return container && !name.empty() ? container->GetChildByName(name.c_str()) : nullptr;
}

} // namespace

std::string CDirectMallPanels::FindKeyFor(CHUDWindow* window) const
{
    if (!HasName(window) || !g_pDataTemplate)
        return std::string();
    const std::string& name = window->GetWindowName();
    // The window's own name wins over the names of its children.
    if (g_pDataTemplate->FindDirectMall(name.c_str()))
        return name;
    // With several visible children the order of the table rows decides, not the order of the
    // children.
    for (const DirectMallTemplate* row : g_pDataTemplate->GetDirectMallList()) {
        const std::string child = GuiName(*row);
        CHUDWindow* found = ChildNamed(window, child);
        if (found && found->IsVisible())
            return child;
    }
    return std::string();
}

DlgDirectMall* CDirectMallPanels::FindPanel(const char* key) const
{
    if (!key)
        return nullptr;
    for (DlgDirectMall* panel : m_Panels)
        if (panel->GetKey() == key)
            return panel;
    return nullptr;
}

DlgDirectMall* CDirectMallPanels::FindPanelForChildren(CHUDWindow* window) const
{
    if (!window || !g_pDataTemplate)
        return nullptr;
    for (const DirectMallTemplate* row : g_pDataTemplate->GetDirectMallList()) {
        const std::string name = GuiName(*row);
        CHUDWindow* child = ChildNamed(window, name);
        // The search ends at the first visible child, even when its panel was not made yet; later
        // rows are then not tried and the result is null.
        if (child && child->IsVisible())
            return FindPanel(name.c_str());
    }
    return nullptr;
}

DlgDirectMall* CDirectMallPanels::GetOrCreate(const char* key)
{
    if (!key)
        return nullptr;
    if (DlgDirectMall* panel = FindPanel(key))
        return panel;
    CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
    if (!world)
        return nullptr;
    DlgDirectMall* panel = LoadUi<DlgDirectMall>("DlgDirectMall.xml", world);
    if (!panel)
        return nullptr;
    // FindPanel compares this key, so it must be set for the next call to find the panel instead
    // of making a second one.
    panel->SetKey(key);
    m_Panels.push_back(panel);
    return panel;
}

void CDirectMallPanels::Attach(CHUDWindow* window)
{
    if (!window)
        return;
    // A dialog is its own anchor. Another kind of window climbs to its outermost parent, so the
    // panel docks to the whole window; the key still comes from the window that was shown.
    CHUDWindow* anchor = window;
    if (anchor->GetType() != kHUDTypeDialog)
        while (anchor->GetParent())
            anchor = anchor->GetParent();
    const std::string key = FindKeyFor(window);
    if (key.empty())
        return;
    DlgDirectMall* panel = GetOrCreate(key.c_str());
    if (!panel)
        return;
    const HUD_POSITION at = anchor->GetPos();
    // The panel's right edge meets the anchor's left edge: an anchor at x 300 and a panel 120 wide
    // give x 180.
    panel->SetPos(HUD_POSITION(at.x - panel->GetSize().width, at.y));
    panel->Refresh();
}

void CDirectMallPanels::Detach(CHUDWindow* window)
{
    if (!HasName(window) || !g_pDataTemplate)
        return;
    const std::string name = window->GetWindowName();
    if (g_pDataTemplate->FindDirectMall(name.c_str()))
        if (DlgDirectMall* panel = GetOrCreate(name.c_str()))
            panel->Show(false);
    // Unlike in Attach, a child's visibility does not count here and the loop does not stop at a
    // match, so several panels can be hidden by one call.
    for (const DirectMallTemplate* row : g_pDataTemplate->GetDirectMallList()) {
        const std::string child = GuiName(*row);
        if (ChildNamed(window, child))
            if (DlgDirectMall* panel = GetOrCreate(child.c_str()))
                panel->Show(false);
    }
}

DlgDirectMall* CDirectMallPanels::PanelOf(CHUDWindow* dialog) const
{
    if (!HasName(dialog))
        return nullptr;
    // Only looks up and never creates, so dragging or activating a window without a panel has no
    // effect.
    if (DlgDirectMall* panel = FindPanel(dialog->GetWindowName().c_str()))
        return panel;
    return FindPanelForChildren(dialog);
}

void CDirectMallPanels::BringToFront(CHUDWindow* dialog)
{
    DlgDirectMall* panel = PanelOf(dialog);
    // The dialog is not null here, since PanelOf finds no panel for null.
    if (panel && dialog->GetScreen())
        dialog->GetScreen()->MoveToFront(panel);
}

void CDirectMallPanels::FollowDialog(CHUDWindow* dialog)
{
    DlgDirectMall* panel = PanelOf(dialog);
    if (!panel)
        return;
    const HUD_POSITION at = dialog->GetPos();
    panel->SetPos(HUD_POSITION(at.x - panel->GetSize().width, at.y));
}
