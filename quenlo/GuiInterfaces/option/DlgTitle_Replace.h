// The titles page of the social window: every title of the title table in a
// tree grouped by kind, which ones the player owns and wears, the selected
// title's name, condition and effect texts and the skills it grants, and
// the request to wear it.
#pragma once

#include <cstdint>
#include <map>

#include "HUDPanel.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDItem;
class CHUDLabel;
class CHUDRichLabel;
class CHUDScrollBar;
class CHUDSlot;
class CHUDTree;
class CHUDTreeItem;
class CHUDWindow;
class IMessageReader;

class DlgTitle_Replace : public CHUDPanel {
public:
    // Title ids are 0 to 302999; this value means none (and marks the kind
    // nodes).
    static constexpr int32_t kNoTitle = 303000;
    static constexpr int32_t kKinds = 8;
    static constexpr int32_t kSkillSlots = 6;
    static constexpr uint32_t kColourOwned = 0xFFFFFFFF;
    static constexpr uint32_t kColourNotOwned = 0xFF808080;
    static constexpr uint32_t kColourWorn = 0xFFFF0000;

    struct Entry {
        uint8_t byOwned = 0;
        CHUDTreeItem* pItem = nullptr;
    };

    explicit DlgTitle_Replace(CHUDContainer* parent);
    ~DlgTitle_Replace() override;
    int OnInitPanel() override;

    void LoadTitles();
    void RebuildTree();
    void ClearDetails();
    void ShowTitle(int32_t titleId);
    // The use button's request for the selected title.
    void UseTitle();

    int32_t GetSelectedTitle() const { return m_nSelected; }
    const std::map<int32_t, Entry>& GetTitles() const { return m_Titles; }
    CHUDTree* GetTree() const { return m_pTree; }
    CHUDCheckBox* GetOwnedOnlyBox() const { return m_pChkOwned; }
    CHUDButton* GetUseButton() const { return m_pBtnUse; }
    CHUDLabel* GetNameLabel() const { return m_pLblNewTitle; }
    CHUDLabel* GetCurrentLabel() const { return m_pLblCurrent; }
    CHUDRichLabel* GetConditionText() const { return m_pRichCondition; }
    CHUDRichLabel* GetEffectText() const { return m_pRichEffect; }
    CHUDSlot* GetSkillSlot(int32_t index) const;
    CHUDTreeItem* GetKindNode(int32_t kind) const;

private:
    uint32_t OnNotify(uint32_t eventId, IMessageReader* reader);
    void OnSelect(CHUDItem* item);
    void AddTitleItem(int32_t titleId, Entry& entry);

    CHUDCheckBox* m_pChkOwned = nullptr;
    CHUDTree* m_pTree = nullptr;
    CHUDTreeItem* m_pKinds[kKinds] = {};
    CHUDButton* m_pBtnUse = nullptr;
    CHUDWindow* m_pSlots[kSkillSlots] = {};
    CHUDWindow* m_pBlankWay = nullptr;
    CHUDWindow* m_pBlankEffect = nullptr;
    CHUDRichLabel* m_pRichCondition = nullptr;
    CHUDRichLabel* m_pRichEffect = nullptr;
    CHUDScrollBar* m_pScroll = nullptr;
    CHUDLabel* m_pLblNewTitle = nullptr;
    CHUDLabel* m_pLblCurrent = nullptr;
    int32_t m_nSelected = kNoTitle;
    // Ordered by title id, as the tree lists them.
    std::map<int32_t, Entry> m_Titles;
};
