// The game help page of the guide book: a tree of help catalogs ("hud//
// TreeHelp.xml") and their topics (the help data table), the chosen topic's
// title and its scrollable text.
#pragma once

#include <cstdint>

#include "GuideTextScroller.h"
#include "HUDPanel.h"

class CHUDItem;
class CHUDLabel;
class CHUDRichLabel;
class CHUDTree;
class CHUDTreeItem;
class IMessageReader;

class PnlHelp : public CHUDPanel {
public:
    static constexpr const char* kTreeFile = "hud//TreeHelp.xml";

    explicit PnlHelp(CHUDContainer* parent);
    ~PnlHelp() override;
    void OnMouseWheel(CHUDMouseMessage* message) override;
    int OnInitPanel() override;

    // Shows the topic, opens its catalog and selects it; the current topic
    // changes nothing.
    void OpenTopic(int32_t topic);
    void ShowTopic(int32_t topic);
    int32_t GetCurrentTopic() const { return m_nCurrentTopic; }
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    CHUDLabel* GetTitleLabel() const { return m_pLblTitle; }
    CHUDRichLabel* GetRichInfo() const { return m_pRichInfo; }
    CHUDTree* GetTree() const { return m_pTreeCtlg; }
    CHUDScrollBar* GetScrollBar() const { return m_Scroller.GetBar(); }

private:
    void BuildTree();
    CHUDTreeItem* FindTopicItem(int32_t topic);
    void OnTreeSelection();

    CHUDLabel* m_pLblTitle = nullptr;
    CHUDRichLabel* m_pRichInfo = nullptr;
    CHUDTree* m_pTreeCtlg = nullptr;
    CGuideTextScroller m_Scroller;
    int32_t m_nCurrentTopic = 0;
};
