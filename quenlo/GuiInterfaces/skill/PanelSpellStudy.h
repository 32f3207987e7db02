// The study page of the skill book: the common school and the two pose
// schools as a tree of fifteen cells a page, arrows from each spell to the
// node it leads to, and a study button under each cell that learns the
// spell or raises it a level (asking first when it costs something).
#pragma once

#include <cstdint>
#include <vector>

#include "DlgRichMessageBox.h"
#include "DlgSpell.h"

class CHUDArrow;
class CHUDFrame;
class DlgRichMessageBox;

class PanelSpellStudy : public SpellPagePanel {
public:
    static constexpr int32_t kPageSize = 15;
    static constexpr uint32_t kMsgUpgradeRefused = 764;

    explicit PanelSpellStudy(CHUDDialog* parent);
    ~PanelSpellStudy() override;
    int OnInitPanel() override;
    void Fill(int32_t type, int32_t page) override;

    CHUDButton* GetStudyButton(int32_t cell) const;
    const SpellTemplate* GetStudySpell(int32_t cell) const;
    size_t GetArrowCount() const { return m_Arrows.size(); }
    CHUDArrow* GetArrow(size_t index) const { return index < m_Arrows.size() ? m_Arrows[index] : nullptr; }
    DlgRichMessageBox* GetOpenBox() const { return m_ConfirmBox.Get(); }

    // The button's state for the spell at the character's level.
    void UpdateStudyButton(int32_t cell, int32_t level, const SpellTemplate* spell, bool learned);
    // The click: confirm the cost, check an upgrade, send the request.
    void Study(int32_t cell);
    // The upgrade check of the spell whose cost applies: its previous level
    // learned and every cost of its list met (system message 764 if not).
    static bool CheckUpgrade(const SpellTemplate& spell);

private:
    void OnPlaced(int32_t cell, const SpellTemplate& spell, const SpellBookRecord* entry) override;
    void ClearArrows();
    void OnStudyHover(int32_t cell);
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDButton* m_pBtnStudy[kPageSize] = {};
    CHUDFrame* m_pFrmItem[kPageSize] = {};
    const SpellTemplate* m_pStudySpell[kPageSize] = {};
    std::vector<CHUDArrow*> m_Arrows;
    THUDBoxRef<DlgRichMessageBox> m_ConfirmBox;
    int32_t m_nFillLevel = 0;
};
