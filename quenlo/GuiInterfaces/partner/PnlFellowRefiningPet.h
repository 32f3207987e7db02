// The partner state panel of the partner window's property tab: one
// partner's item, name, level, experience, mood, state, stars, its four
// equipment items and a 3D preview. For the player's own partner it also
// renames, frees, cures a bad state, changes the carried partner by drag and
// drop and puts it back into the bag. It shows a related character's
// partner too, chosen in the partner list.
#pragma once

#include <cstdint>

#include "HUDBoxRef.h"
#include "HUDPanel.h"

class CHUDButton;
class CHUDFrame;
class CHUDInputBox;
class CHUDLabel;
class CHUDModelPicture;
class CHUDPicture;
class CHUDProgressBar;
class CHUDRoller;
class CHUDSlot;
class CHUDWindow;
class IMessageReader;
struct PartnerRecord;

class PnlFellowRefiningPet;
inline PnlFellowRefiningPet* g_pPnlFellowRefiningPet = nullptr;

class PnlFellowRefiningPet : public CHUDPanel {
public:
    static constexpr int32_t kStarValuePerStar = 30;
    static constexpr uint32_t kFreeLevel = 30;

    explicit PnlFellowRefiningPet(CHUDContainer* parent);
    ~PnlFellowRefiningPet() override;
    int OnInitPanel() override;
    void OnPanelShow() override;
    void OnRButtonDown(CHUDMouseMessage* message) override;

    void ShowCharacter(uint32_t charId);
    void ShowOwnPartner();
    // The shown owner: the shown id, or the player's while it is -1.
    uint32_t GetOwnerId() const;
    bool IsOwnPartner() const;
    int32_t GetShownId() const { return m_nShownId; }

    void ClearDisplay();
    void RefreshDisplay();

    void Rename();
    void Free();
    void ClearBadStatus();
    void ShowPartnerLog();
    void PutBack();
    // A drop on the partner slot; true when it was taken.
    bool ChangePartner(CHUDWindow* source);

    CHUDSlot* GetPartnerSlot() const { return m_pSlotFellow; }
    CHUDSlot* GetEquipSlot(int32_t i) const { return i >= 0 && i < 4 ? m_pSlotEquips[i] : nullptr; }
    CHUDPicture* GetStar(int32_t i) const { return i >= 0 && i < 5 ? m_pPicStars[i] : nullptr; }
    CHUDLabel* GetNameLabel() const { return m_pLblFellowName; }
    CHUDLabel* GetLevelLabel() const { return m_pLblLevel; }
    CHUDLabel* GetStarLabel() const { return m_pLblStar; }
    CHUDLabel* GetMoodLabel() const { return m_pLblMood; }
    CHUDLabel* GetStateLabel() const { return m_pLblState; }
    CHUDProgressBar* GetExpBar() const { return m_pPbrFellowEXP; }
    CHUDButton* GetRenameButton() const { return m_pBtnRename; }
    CHUDButton* GetFreeButton() const { return m_pBtnFree; }
    CHUDButton* GetActionButton() const { return m_pBtnAction; }
    CHUDButton* GetLogButton() const { return m_pBtnOperateLog; }
    CHUDModelPicture* GetPreview() const { return m_pMpic; }
    CHUDRoller* const* GetRollers() const { return m_pRollers; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    const PartnerRecord* OwnerRecord() const;
    void RequestModel();

    int32_t m_nShownId = -1;
    CHUDFrame* m_pFrm = nullptr;
    CHUDSlot* m_pSlotFellow = nullptr;
    CHUDFrame* m_pFrmLblLevelBG = nullptr;
    CHUDPicture* m_pPicEXPCutwork = nullptr;
    CHUDProgressBar* m_pPbrFellowEXP = nullptr;
    CHUDLabel* m_pLblLevel = nullptr;
    CHUDButton* m_pBtnRename = nullptr;
    CHUDButton* m_pBtnFree = nullptr;
    CHUDLabel* m_pLblFellowName = nullptr;
    CHUDModelPicture* m_pMpic = nullptr;
    CHUDSlot* m_pSlotEquips[4] = {};
    CHUDLabel* m_pLblMood = nullptr;
    CHUDLabel* m_pLblState = nullptr;
    CHUDLabel* m_pLblStar = nullptr;
    CHUDPicture* m_pPicStars[5] = {};
    CHUDButton* m_pBtnAction = nullptr;
    CHUDButton* m_pBtnOperateLog = nullptr;
    THUDBoxRef<CHUDInputBox> m_RenameBox;
    CHUDRoller* m_pRollers[2] = {};
};
