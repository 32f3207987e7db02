// The property window's renown tab: every renown of the data tables as a
// tree, one line per renown group and under it one line per renown with its
// title, a bar of the player's value within the current renown level and
// the level's name; pointing at a line shows the numbers instead. One
// instance, made by the property window.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "HUDPanel.h"

class CHUDDialog;
class CHUDLabel;
class CHUDLabelProgressBar;
class CHUDProgressBar;
class CHUDTreeView;
class IMessageReader;
struct RenownTemplate;

class PanelPropertyReputation;
inline PanelPropertyReputation* g_pPanelPropertyReputation = nullptr;

class PanelPropertyReputation : public CHUDPanel {
public:
    struct Line {
        CHUDLabelProgressBar* pLine;
        const RenownTemplate* pRenown;
    };

    explicit PanelPropertyReputation(CHUDDialog* parent);
    ~PanelPropertyReputation() override;
    int OnInitPanel() override;

    void Refresh();
    CHUDTreeView* GetTree() const { return m_pTvRenow; }
    const std::vector<Line>& GetLines() const { return m_Lines; }
    bool IsExpandPending() const { return m_bExpandAll; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void BuildTree();
    void ShowNumbers(const Line& line, bool numbers);

    CHUDTreeView* m_pTvRenow = nullptr;
    CHUDLabel* m_pLblBlank = nullptr;
    CHUDProgressBar* m_pPrgbarBlank = nullptr;
    // Groups by their type, renowns by their place in the group, both
    // ascending; the first record of a group and place is kept.
    std::map<uint32_t, std::map<uint32_t, const RenownTemplate*>> m_Index;
    std::vector<Line> m_Lines;
    bool m_bExpandAll = true;
};
