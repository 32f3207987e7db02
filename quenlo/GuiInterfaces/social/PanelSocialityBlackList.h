// The blacklist tab of the sociality window: the names the player has
// blocked (at most 50), blocking by name, unblocking with confirmation and a
// context menu of player actions.
#pragma once

#include <cstdint>
#include <string>

#include "HUDPanel.h"

class CHUDButton;
class CHUDLabel;
class CHUDListView;
class CHUDLVItem;
class CHUDMenu;
class IMessageReader;
struct HUDColorStyle;

class PanelSocialityBlackList : public CHUDPanel {
public:
    static constexpr int32_t kBlackListLimit = 50;
    static constexpr uint32_t kRelationBlocked = 1;

    explicit PanelSocialityBlackList(CHUDContainer* parent);
    ~PanelSocialityBlackList() override;
    int OnInitPanel() override;

    void Reset();
    void Rebuild();
    void SortByDefault();
    void BlockByName();
    // Yes sends society action 260 for the name and id; No nothing.
    void ConfirmRemove(const std::u16string& name, uint32_t charId);
    void RunMenuCommand(int32_t id);

    CHUDListView* GetList() const { return m_pList; }
    CHUDButton* GetAddButton() const { return m_pBtnAdd; }
    CHUDButton* GetDeleteButton() const { return m_pBtnDelete; }
    CHUDLabel* GetCountLabel() const { return m_pLblCount; }
    CHUDMenu* GetMenu() const { return m_pMenu; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void OnRowChosen();

    CHUDListView* m_pList = nullptr;
    CHUDButton* m_pBtnAdd = nullptr;
    CHUDButton* m_pBtnDelete = nullptr;
    CHUDLabel* m_pLblCount = nullptr;
    CHUDMenu* m_pMenu = nullptr;
    const HUDColorStyle* m_pOnline = nullptr;
    const HUDColorStyle* m_pOffline = nullptr;
};
