// The enemy tab of the sociality window: the player's enemies (at most 50),
// some marked as feuds (a lock picture; kept when all enemies are deleted),
// with an observe button per row, deleting one or all, setting and
// cancelling feuds, and a context menu of player actions.
#pragma once

#include <cstdint>
#include <string>

#include "HUDPanel.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDLabel;
class CHUDListView;
class CHUDLVItem;
class CHUDMenu;
class CHUDPicture;
class IMessageReader;
struct BuddyInfoEntry;
struct HUDColorStyle;

class PanelSocialityEnemy : public CHUDPanel {
public:
    static constexpr int32_t kEnemyLimit = 50;
    static constexpr uint32_t kRelationEnemy = 16;
    static constexpr uint32_t kRelationFeud = 64;

    explicit PanelSocialityEnemy(CHUDContainer* parent);
    ~PanelSocialityEnemy() override;
    int OnInitPanel() override;

    void Reset();
    void LoadHideOffline();
    void StoreHideOffline();
    void Rebuild();
    void SortByDefault();
    // Yes sends the society action with the name and id, empty text.
    void ConfirmAction(int32_t type, const std::u16string& question, const std::u16string& name, uint32_t charId);
    void DeleteSelected();
    void DeleteAll();
    void Observe(uint32_t charId);
    void RunMenuCommand(int32_t id);

    CHUDListView* GetList() const { return m_pList; }
    CHUDButton* GetDeleteButton() const { return m_pBtnDel; }
    CHUDButton* GetDeleteAllButton() const { return m_pBtnDelAll; }
    CHUDCheckBox* GetHideOfflineBox() const { return m_pChkHideOffline; }
    CHUDLabel* GetCountLabel() const { return m_pLblCount; }
    CHUDMenu* GetMenu() const { return m_pMenu; }
    const std::u16string& GetRememberedName() const { return m_RememberedName; }
    // The name cell's caption and the character id of a row (column 2).
    static std::u16string RowName(CHUDLVItem* row);
    static uint32_t RowId(CHUDLVItem* row);

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void AddRow(int32_t rowId, const BuddyInfoEntry& buddy, bool feud);
    void OnRowChosen();

    CHUDListView* m_pList = nullptr;
    CHUDButton* m_pBtnDel = nullptr;
    CHUDButton* m_pBtnDelAll = nullptr;
    CHUDCheckBox* m_pChkHideOffline = nullptr;
    CHUDLabel* m_pLblCount = nullptr;
    CHUDMenu* m_pMenu = nullptr;
    CHUDButton* m_pBtnObserver = nullptr;
    CHUDPicture* m_pPicFeud = nullptr;
    const HUDColorStyle* m_pOnline = nullptr;
    const HUDColorStyle* m_pOffline = nullptr;
    std::u16string m_RememberedName;
};
