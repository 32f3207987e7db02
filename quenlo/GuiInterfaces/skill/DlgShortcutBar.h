// The shortcut bar at the bottom of the world screen: 48 shortcut slots in
// four rows of 12 bound to the number and function keys (the two upper rows
// with Shift), the function-button panel in the middle, the experience bar
// and the two check boxes that expand the upper rows; beside it the small
// window of the two pose spells. The bar shows the server's shortcut table
// and never stores shortcuts itself: a drag sends the change and the
// server's confirmation refills the bar. One instance, made with the world
// screen.
//
// Every bar slot carries slot kind 7 (its tag) and the shortcut index it
// shows (its window data); the drag-and-drop requests report both.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CBuffSpec;
class CHUDCheckBox;
class CHUDMessage;
class CHUDNotifyMessage;
class CHUDProgressBar;
class CHUDSlot;
class CHUDWindow;
class CSlotObject;
class DlgTypeSpell;
class IMessageReader;
class PanelShortcutFunc;
class PanelShortcutRow;

class DlgShortcutBar;
inline DlgShortcutBar* g_pDlgShortcutBar = nullptr;

class DlgShortcutBar : public CHUDDialog {
public:
    static constexpr int32_t kSlotCount = 48;
    static constexpr int32_t kRowCount = 4;
    static constexpr int32_t kSlotsPerRow = 12;
    static constexpr int32_t kPoseSlots = 2;
    // The slot kind of the bar's slots and of the pose slots.
    static constexpr int32_t kSlotKind = 7;
    static constexpr size_t kKeyLabelSize = 16;

    DlgShortcutBar();
    ~DlgShortcutBar() override;
    int OnCreate() override;
    int OnInitDialog() override;
    int Render(CHUDRenderMessage* message) override;

    // The shortcut keys of the client's key handling; true when a slot ran.
    bool OnShortcutKey(uint32_t virtualKey);
    // Runs a shortcut's object: an item from the bag, a spell, an action.
    void UseSlotObject(CSlotObject* object);
    // The slot showing that shortcut index; null when it is not visible.
    CHUDSlot* GetSlotByShortcutIndex(int32_t index) const;
    // Allows or forbids dragging on the 48 bar slots.
    void SetSlotsDraggable(bool draggable);

    // The bar position (0-47) of a shortcut index under the current pose;
    // -1 when the index is not visible.
    int32_t PositionOfIndex(int32_t index) const;
    // The shortcut index a bar position shows under the current pose.
    int32_t IndexOfPosition(int32_t position) const;
    // The key label of a position; empty outside 0-47.
    const char* GetKeyLabel(int32_t position) const;

    // Rebuilds the whole bar from the shortcut table.
    void Refill();
    void RefillSpellsAndActions();
    void RefillItems();
    void RefreshItemCooldowns();
    // The grey-out rule of this frame. Render runs it before drawing
    // whenever its inputs may have changed since it last ran.
    void UpdateGreyOut();
    void UpdateExpBar();
    // Shows or hides the two Shift rows as the check boxes say.
    void ApplyExpansion();

    CHUDSlot* GetSlot(int32_t position) const;
    CHUDSlot* GetPoseSlot(int32_t pose) const;
    PanelShortcutFunc* GetFuncPanel() const { return m_pFuncPanel; }
    PanelShortcutRow* GetRow(int32_t row) const;
    DlgTypeSpell* GetTypeSpell() const { return m_pTypeSpell; }
    CHUDProgressBar* GetExpBar() const { return m_pPbrExp; }
    CHUDCheckBox* GetExpandLeft() const { return m_pChkLeft; }
    CHUDCheckBox* GetExpandRight() const { return m_pChkRight; }
    int32_t GetPose() const { return m_nPose; }
    uint32_t GetExpInLevel() const { return m_nExpInLevel; }
    bool IsAllGreyed() const { return m_bAllGreyed != 0; }
    bool AreSpellsGreyed() const { return m_bSpellsGreyed != 0; }

    // The row slots' drag handlers: whether the dragged bar object may be
    // dropped on the target, and what its drop does.
    bool CanDropOn(CHUDSlot* source, CHUDWindow* target) const;
    void OnDragEnd(CHUDSlot* source, CHUDWindow* target);
    void OnSlotRightClick(CHUDSlot* slot);

private:
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);
    uint32_t OnBuffNotice(uint32_t eventId, IMessageReader* reader);
    void BuildKeyLabels();
    void CollectSlots();
    void ClearSlots();
    void GreySlots(bool spellsOnly);
    void UngreySlots();
    void StopShines();
    void UpdateShiftCaptions();
    void FillPoseSlots();
    void OnExpandChanged();
    void ReadExpansionSettings();

    PanelShortcutFunc* m_pFuncPanel = nullptr;
    PanelShortcutRow* m_pRows[kRowCount] = {};
    CHUDSlot* m_pSlots[kSlotCount] = {};
    char m_KeyLabels[kSlotCount][kKeyLabelSize] = {};
    DlgTypeSpell* m_pTypeSpell = nullptr;
    CHUDSlot* m_pPoseSlots[kPoseSlots] = {};
    CHUDProgressBar* m_pPbrExp = nullptr;
    CHUDCheckBox* m_pChkLeft = nullptr;
    CHUDCheckBox* m_pChkRight = nullptr;
    int32_t m_nPose = 1;
    int32_t m_nServerMaxLevel = -1;
    int32_t m_nAutoUpgradeMaxLevel = -1;
    uint8_t m_bExpRecoupOpen = 0;
    int32_t m_bAllGreyed = 0;
    int32_t m_bSpellsGreyed = 0;
    // What the grey-out last ran with: the buff spec and its state mask.
    // Due again after a buff notice or an un-grey outside the rule.
    const CBuffSpec* m_pGreyOutSpec = nullptr;
    uint32_t m_nGreyOutMask = 0;
    bool m_bGreyOutDue = true;
    uint32_t m_nExpInLevel = 0;
};
