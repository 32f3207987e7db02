// The friends tab of the sociality window: the player's friends with level,
// profession, sex, server line and friend value, the count against the
// limit of 200, the total friend value, a hide-offline switch, adding by
// name, deleting, and a context menu of player actions.
#pragma once

#include <cstdint>
#include <string>

#include "HUDPanel.h"
#include "SocialityList.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDLabel;
class CHUDListView;
class CHUDLVItem;
class CHUDMenu;
class IMessageReader;
class PanelFriendName;
struct BuddyInfoEntry;
struct HUDColorStyle;

class PanelSocialityFriends : public CHUDPanel {
public:
    static constexpr int32_t kFriendLimit = 200;
    static constexpr uint32_t kRelationFriend = 2;

    explicit PanelSocialityFriends(CHUDContainer* parent);
    ~PanelSocialityFriends() override;
    int OnInitPanel() override;

    void Reset();
    void LoadHideOffline();
    void StoreHideOffline();
    void Rebuild();
    // The sort state reset, then by name.
    void SortByDefault();
    void AddByName();
    void DeleteSelected();
    void RunMenuCommand(int32_t id);

    CHUDListView* GetList() const { return m_pList; }
    CHUDButton* GetAddButton() const { return m_pBtnAdd; }
    CHUDButton* GetDeleteButton() const { return m_pBtnDelete; }
    CHUDCheckBox* GetHideOfflineBox() const { return m_pChkHideOffline; }
    CHUDLabel* GetCountLabel() const { return m_pLblCount; }
    CHUDLabel* GetValueLabel() const { return m_pLblValue; }
    CHUDMenu* GetMenu() const { return m_pMenu; }
    const std::u16string& GetRememberedName() const { return m_RememberedName; }
    // The name and the character id of a row.
    static std::u16string RowName(CHUDLVItem* row);
    static uint32_t RowId(CHUDLVItem* row);

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void AddRow(int32_t rowId, const BuddyInfoEntry& buddy, uint32_t value, bool hasServer, int32_t line);
    // The row's cells show the friend; false when a cell is missing.
    bool FillRow(CHUDLVItem* row, const BuddyInfoEntry& buddy, uint32_t value, const HUDColorStyle* colour);
    void OnRowChosen();
    void RefreshValues();
    void RefreshLabels();
    PanelFriendName* NameCell(uint32_t charId) const;
    CHUDLVItem* FindRow(uint32_t charId) const;

    CHUDListView* m_pList = nullptr;
    CHUDButton* m_pBtnAdd = nullptr;
    CHUDButton* m_pBtnDelete = nullptr;
    CHUDCheckBox* m_pChkHideOffline = nullptr;
    CHUDLabel* m_pLblCount = nullptr;
    CHUDLabel* m_pLblValue = nullptr;
    CHUDMenu* m_pMenu = nullptr;
    const HUDColorStyle* m_pOnline = nullptr;
    const HUDColorStyle* m_pOffline = nullptr;
    std::u16string m_RememberedName;
    // Name, level, profession, sex, line and friend value.
    static constexpr int32_t kColumns = 6;
    SocialityList::KeptRows m_KeptRows;
    const HUDColorStyle* m_pNameColour = nullptr;
    // Room for the cell texts of a rebuild.
    std::u16string m_Text;
};
