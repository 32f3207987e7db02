// The target frame: the portrait frame of the selected object with its
// name, level, hit points, a profession or damage-type icon, a model
// picture, two rows of buffs and, for another player, a row of action
// buttons and a right-click menu. Its decoration (normal, elite, boss)
// follows the NPC's kind. One instance, made with the world screen.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"

class CHUDLabel;
class CHUDMenu;
class CHUDModelPicture;
class CHUDPanel;
class CHUDPicture;
class CHUDProgressBar;
class CHUDSlot;
class CHUDWindow;
class IMessageReader;
class PanelTargetBtn;
struct CHAR_DATA;
struct HUDFontStyle;
struct HUDSplitStyle;
struct HUDColorStyle;
struct NpcInfoEntry;

class DlgTarget;
inline DlgTarget* g_pDlgTarget = nullptr;

class DlgTarget : public CHUDDialog {
public:
    // Render returns at once while the dialog is hidden (DialogFactory.h).
    using DrawsNothingWhileHiddenClass = DlgTarget;

    static constexpr int32_t kBuffRows = 2;
    static constexpr int32_t kBuffsPerRow = 12;
    // The menu items (menu event 116).
    enum EMenuItem : int32_t {
        kItemName = 0,
        kItemWhisper = 1,
        kItemTeam = 2,
        kItemTrade = 3,
        kItemFriend = 4,
        kItemFollow = 5,
        kItemAction1617 = 6,
        kItemView = 7,
        kItemCopyName = 8,
        kItemAction259 = 9,
        kItemGang = 10,
        kItemDuel = 11,
    };

    DlgTarget();
    ~DlgTarget() override;
    int OnInitDialog() override;
    int Render(CHUDRenderMessage* message) override;
    void OnRButtonUp(CHUDMouseMessage* message) override;
    void OnHide() override;

    uint64_t GetTargetId() const { return m_nTargetId; }
    const std::string& GetTargetName() const { return m_strTargetName; }

    // Selects the object (event 118).
    void SelectTarget(uint64_t id);
    // Forgets the target: ids, records, name and the menu flag.
    void ForgetTarget();
    void RefreshBuffs();
    // Runs a menu item (also the buttons of the button panel).
    void RunMenuItem(int32_t item);
    // Opens the menu as a right-click on the name label does.
    void OpenMenu();

    CHUDLabel* GetNameLabel() const { return m_pLblName; }
    CHUDLabel* GetLevelLabel() const { return m_pLblLevel; }
    CHUDProgressBar* GetHpBar() const { return m_pProgessBarHP; }
    CHUDSlot* GetIconSlot() const { return m_pSltRace; }
    CHUDWindow* GetNameFrame() const { return m_pFrmName; }
    CHUDPanel* GetVariantPanel(int32_t kind) const;
    CHUDPanel* GetBuffPanel() const { return m_pPanelBuff; }
    PanelTargetBtn* GetButtonPanel() const { return m_pPanelBtn; }
    CHUDMenu* GetMenu() const { return m_pMenuSameCamp; }
    CHUDSlot* GetBuffSlot(int32_t row, int32_t column) const;
    bool IsMenuAllowed() const { return m_bMenuAllowed != 0; }

private:
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);
    void ShowNpc();
    void ShowPlayer();
    void ApplyNpcNameStyle();
    void ApplyPlayerNameColour(const CHAR_DATA& record);
    void SetHitPoints(int32_t current, int32_t maximum);
    void SetIcon(const char* pictureKey, const char* nameKey, int32_t value);
    void ShowVariant(int32_t kind);
    int32_t OwnedNpcLevel(const NpcInfoEntry& npc) const;
    void SetLevelText(int32_t level);
    const CHAR_DATA* CurrentPlayerData() const;
    const NpcInfoEntry* CurrentNpcData() const;

    uint64_t m_nTargetId = 0;
    std::string m_strTargetName;
    // Which record the target has; the records are looked up again when used,
    // since the object manager may replace them.
    bool m_bNpc = false;
    bool m_bPlayer = false;
    bool m_bOwnPlayer = false;
    int32_t m_bMenuAllowed = 0;
    int32_t m_nLevelCap = 0;
    int32_t m_nShownLevel = -1;
    const HUDFontStyle* m_pNameFont = nullptr;
    const HUDColorStyle* m_pNameColour = nullptr;
    const HUDSplitStyle* m_pNameFrameStyle = nullptr;
    bool m_bMenuAttached = false;

    CHUDMenu* m_pMenuSameCamp = nullptr;
    CHUDLabel* m_pLblName = nullptr;
    CHUDLabel* m_pLblLevel = nullptr;
    CHUDProgressBar* m_pProgessBarHP = nullptr;
    CHUDPicture* m_pPicProfessionBGMini = nullptr;
    CHUDSlot* m_pSltRace = nullptr;
    CHUDWindow* m_pFrmName = nullptr;
    CHUDWindow* m_pPanel = nullptr;
    CHUDPanel* m_pPanelNormal = nullptr;
    CHUDPanel* m_pPanelBoss = nullptr;
    CHUDPanel* m_pPanelElite = nullptr;
    CHUDPanel* m_pPanelBuff = nullptr;
    PanelTargetBtn* m_pPanelBtn = nullptr;
    CHUDModelPicture* m_pMpic = nullptr;
    CHUDWindow* m_pBuffSlots[kBuffRows][kBuffsPerRow] = {};
};
