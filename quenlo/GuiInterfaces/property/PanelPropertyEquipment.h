// The property window's equipment tab: the twenty worn-equipment slots
// around a turnable preview of the character, the character's battle
// figures, gang and spouse, the equipment star row, the manual level-up
// button and the fashion switch. Worn items are taken off here by a right
// click. One instance, made by the property window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HUDEventSource.h"
#include "HUDPanel.h"
#include "ltbasedefs.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDDragMessage;
class CHUDDialog;
class CHUDLabel;
class CHUDModelPicture;
class CHUDPicture;
class CHUDRoller;
class CHUDSlot;
class IMessageReader;
class TKyvMessageBox;
struct CHAR_DATA;
struct ItemBlock;

class PanelPropertyEquipment;
inline PanelPropertyEquipment* g_pPanelPropertyEquipment = nullptr;

class PanelPropertyEquipment : public CHUDPanel {
public:
    static constexpr int32_t kSlotCount = 20;
    static constexpr int32_t kStarCount = 9;
    static constexpr uint32_t kWornContainer = 1;
    static constexpr uint32_t kBagContainer = 2;

    explicit PanelPropertyEquipment(CHUDDialog* parent);
    ~PanelPropertyEquipment() override;
    int Render(CHUDRenderMessage* message) override;
    void OnPanelShow() override;
    void OnPanelHide() override;
    int OnInitPanel() override;

    // The preview's turn back to the front, its camera locked again.
    void ResetRotation();
    // The slot of an equipment position, null outside 0-19.
    CHUDSlot* GetSlot(int32_t position) const;
    // The server confirmed a move into the bag while the alteration window
    // waits for the item.
    void ContinuePendingMove(CHUDSlot* bagSlot);
    // The take-off of a worn item into the alteration window (kind 1, its
    // current page; kind 2, the target slot), after a confirmation.
    static constexpr int32_t kTakeOffToAlteration = 1;
    static constexpr int32_t kTakeOffToAlterationSlot = 2;
    void ConfirmTakeOff(int32_t kind, int32_t position, CHUDSlot* target);
    bool HasPendingTakeOff() const { return m_Pending.has_value(); }
    bool IsConfirmOpen() const { return m_pConfirmBox != nullptr; }

    void RefreshFigures();
    void RefreshTrumpSlots();
    void RefreshSpouse();
    void RefreshStars();
    void RefreshUpgradeButton();
    // Right-click on an equipment slot: takes the worn item off into the
    // bag's first empty position.
    void TakeOff(int32_t position);
    // The attribute changes of a swap float up over the preview: the new
    // worn item against the one that went to the bag (null: none).
    void ShowEquipChanges(const ItemBlock* newItem, const ItemBlock* oldItem);
    // Nothing when |value| is 0.001 or less.
    void ShowAttributeChange(const char* key, double value);
    // The same after a talisman swap, from the two talisman records.
    void ShowTrumpChanges(const ItemBlock* newItem, const ItemBlock* oldItem);
    const std::vector<CHUDRoller*>& GetRollers() const { return m_Rollers; }

    float GetYaw() const { return m_fYaw; }
    float GetTurnSpeed() const { return m_fTurnSpeed; }
    CHUDButton* GetUpgradeButton() const { return m_pBtnManualUpgrade; }
    CHUDCheckBox* GetFashionCheck() const { return m_pChkShowFashion; }
    CHUDPicture* GetStar(int32_t i) const { return i >= 0 && i < kStarCount ? m_pPicStars[i] : nullptr; }
    CHUDLabel* GetFightLabel() const { return m_pLblFight; }

private:
    struct PendingTakeOff {
        int32_t nKind;
        std::string strKey;
        int32_t nSource;
        // The alteration slot dropped on, another window's: reached only
        // while it lives (the box and the server's move confirmation run
        // in between).
        CHUDSlot* pTarget;
        std::shared_ptr<CHUDSourceWatch> pTargetWatch;
        int32_t nBagIndex;
        CHUDSlot* Target() const { return pTargetWatch && pTargetWatch->Alive() ? pTarget : nullptr; }
    };

    static bool IsDropContainer(int32_t container);
    void OnSlotDragQuery(CHUDDragMessage* drag);
    void OnSlotDrop(int32_t position, CHUDDragMessage* drag);
    void OnTakeOffConfirmed();
    void StartTurn();
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDLabel* m_pLblGang = nullptr;
    CHUDLabel* m_pLblFight = nullptr;
    CHUDLabel* m_pLblLevel = nullptr;
    CHUDSlot* m_pSlotEquit[kSlotCount] = {};
    CHUDModelPicture* m_pMpicPreview = nullptr;
    CHUDLabel* m_pLblAttack = nullptr;
    CHUDLabel* m_pLblAtkSpeed = nullptr;
    CHUDLabel* m_pLblStrongHitRate = nullptr;
    CHUDLabel* m_pLblHitRate = nullptr;
    CHUDLabel* m_pLblPhyDodgeRate = nullptr;
    CHUDLabel* m_pLblMgcDodgeRate = nullptr;
    CHUDLabel* m_pLblPhyDef = nullptr;
    CHUDLabel* m_pLblMgcDef = nullptr;
    CHUDLabel* m_pLblPhyToughLv = nullptr;
    CHUDLabel* m_pLblMgcToughLv = nullptr;
    CHUDLabel* m_pLblSpouse = nullptr;
    CHUDLabel* m_pLblSpouseName = nullptr;
    CHUDButton* m_pBtnTurnLeft = nullptr;
    CHUDButton* m_pBtnTurnRight = nullptr;
    CHUDPicture* m_pPicStars[kStarCount] = {};
    CHUDButton* m_pBtnManualUpgrade = nullptr;
    CHUDCheckBox* m_pChkShowFashion = nullptr;

    int32_t m_nServerMaxLevel = -1;
    int32_t m_nAutoUpgradeMaxLevel = -1;
    HOBJECT m_hPreview = nullptr;
    float m_fTurnSpeed = 1.0f;
    float m_fLastTime = 0.0f;
    float m_fYaw = 0.0f;
    std::vector<CHUDRoller*> m_Rollers;
    std::optional<PendingTakeOff> m_Pending;
    TKyvMessageBox* m_pConfirmBox = nullptr;
};
