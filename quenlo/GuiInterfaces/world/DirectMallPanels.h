// CDirectMallPanels: the small shop panels (DlgDirectMall) docked to the
// left edge of the world windows that the data table DirectMallTemplate
// names by GUI name: a window whose own name is such a name, or which has a
// visible direct child of such a name, is served by that name's panel. One
// panel per GUI name, made on first need with the dialog factory and kept
// (the world screen owns it). Driven by the GUI root's show, hide and
// activation handlers and by the world screen's drag notice.
//
// Main thread only. Names are compared exactly (case-sensitive).
#pragma once

#include <string>
#include <vector>

class CHUDWindow;
class DlgDirectMall;

class CDirectMallPanels;
inline CDirectMallPanels* g_pDirectMallPanels = nullptr;

class CDirectMallPanels {
public:
    CDirectMallPanels() { g_pDirectMallPanels = this; }
    ~CDirectMallPanels()
    {
        if (g_pDirectMallPanels == this)
            g_pDirectMallPanels = nullptr;
    }
    CDirectMallPanels(const CDirectMallPanels&) = delete;
    CDirectMallPanels& operator=(const CDirectMallPanels&) = delete;

    // A window (dialog or panel) was shown: its panel docks to the dialog
    // it belongs to and refreshes.
    void Attach(CHUDWindow* window);
    // A window was hidden: the panels of its name and of its GUI-named
    // children are hidden (made first when missing).
    void Detach(CHUDWindow* window);
    // A dialog is being activated: its panel is raised above it.
    void BringToFront(CHUDWindow* dialog);
    // A dialog was dragged: its panel follows its left edge.
    void FollowDialog(CHUDWindow* dialog);

    // The GUI name serving the window; empty for none.
    std::string FindKeyFor(CHUDWindow* window) const;
    DlgDirectMall* FindPanel(const char* key) const;
    // The panel of the window's first visible GUI-named child, when made.
    DlgDirectMall* FindPanelForChildren(CHUDWindow* window) const;
    // Made with the dialog factory on the world screen when missing; null
    // when it cannot be made.
    DlgDirectMall* GetOrCreate(const char* key);

    const std::vector<DlgDirectMall*>& GetPanels() const { return m_Panels; }

private:
    DlgDirectMall* PanelOf(CHUDWindow* dialog) const;

    std::vector<DlgDirectMall*> m_Panels; // creation order; not owned
};
