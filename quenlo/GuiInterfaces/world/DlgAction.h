// The action window: a frame with a help and a close button around the
// action slot panel ("DlgAction_pnl.xml"). Other windows find, run and
// re-icon actions through it; opening and closing it checks and unchecks
// the action button of the shortcut bar's function panel. One instance,
// made with the world screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CSlotObject;
class IMessageReader;
class PanelAction;
struct ActionTemplate;

class DlgAction;
inline DlgAction* g_pDlgAction = nullptr;

class DlgAction : public CHUDDialog {
public:
    // The shortcut function panel's button of this window, and the action
    // whose icon SetActionIcon sets.
    static constexpr int32_t kShortcutFuncAction = 7;

    DlgAction();
    ~DlgAction() override;
    // Escape hides the window; other keys go to the container.
    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // The slot object of that action; null without the panel or the slot.
    CSlotObject* FindActionObject(uint32_t actionId);
    void ExecuteAction(const ActionTemplate* action);
    // The slot of action 7 takes the icon of that background style.
    void SetActionIcon(int32_t iconId);
    // 1 for a player's login (which hides the window) and logout, else 0.
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    PanelAction* GetPanel() const { return m_pPanel; }
    CHUDButton* GetHelpButton() const { return m_pBtnHelp; }
    CHUDButton* GetCloseButton() const { return m_pBtnClose; }

private:
    void OnHelp();

    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    PanelAction* m_pPanel = nullptr;
};
