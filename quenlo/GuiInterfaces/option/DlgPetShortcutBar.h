// The summoned pet's bar of three mode buttons (cooperative, aggressive,
// guard). Shown while the pet exists; a button, or the pet keys of the
// client shell, sets the pet's attack mode on the server, and the bar
// highlights the mode chosen. One instance, made with the world screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDSlot;
class CHUDSprite;
class IMessageReader;

class DlgPetShortcutBar;
inline DlgPetShortcutBar* g_pDlgPetShortcutBar = nullptr;

class DlgPetShortcutBar : public CHUDDialog {
public:
    enum EPetMode : int32_t { kModeCooperative = 1, kModeAggressive = 2, kModeGuard = 3 };
    // The pet commands of the request.
    enum EPetCommand : uint32_t { kCommandSetMode = 1, kCommandDismiss = 2 };
    static constexpr const char* kSelectionSprite = "fx\\FXSPRITE\\main_hud_spell_btn02c.spr";

    DlgPetShortcutBar();
    ~DlgPetShortcutBar() override;
    void Show(bool show) override;
    int OnInitDialog() override;
    void OnShow() override;

    void SetCooperative() { SetMode(kModeCooperative); }
    void SetAggressive() { SetMode(kModeAggressive); }
    void SetGuard() { SetMode(kModeGuard); }
    void Dismiss();
    // The client shell's pet keys: 1 cooperative, 2 aggressive, 3 guard.
    void UseCommand(int32_t mode);

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    bool IsBarEnabled() const { return m_bEnabled != 0; }
    // The slot of a mode; null for another mode or a slot the layout lacks.
    CHUDSlot* GetModeSlot(int32_t mode) const;
    CHUDSprite* GetHighlighted() const { return m_pHighlighted; }

private:
    void SetMode(int32_t mode);
    // The mode's selection sprite becomes the highlighted one, with the
    // mode's system message; nothing for a slot without object or sprite.
    void Select(int32_t mode);
    void ClearHighlight();

    CHUDSlot* m_pSlots[3] = {};
    CHUDSprite* m_pHighlighted = nullptr;
    int32_t m_bPositionSaved = 0;
    HUD_POSITION m_SavedPos;
    uint8_t m_bEnabled = 1;
};
