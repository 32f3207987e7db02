// The guide list page of the guide book: the guides of one kind (teaching,
// level assistant or growth assistant; the book's three tabs share the
// page and set its kind), and for the chosen guide its description, check
// points and prizes, with the button that collects the prize. It turns the
// server's guide notifications into guide prompts and opens the book on a
// guide when asked to.
#pragma once

#include <cstdint>

#include "GuideTextScroller.h"
#include "HUDPanel.h"

class CHUDButton;
class CHUDLabel;
class CHUDListView;
class CHUDRichLabel;
class IMessageReader;
struct GuideEntry;
struct GuideTemplate;

class GuideLevelGui : public CHUDPanel {
public:
    explicit GuideLevelGui(CHUDContainer* parent);
    ~GuideLevelGui() override;
    void OnMouseWheel(CHUDMouseMessage* message) override;
    void OnPanelHide() override;
    int OnInitPanel() override;

    // Empties the texts and the selection, keeps the kind and lists it.
    void SetKind(int32_t kind);
    int32_t GetKind() const { return m_nKind; }
    void ClearSelection();
    void SelectGuide(uint32_t guideId);
    void Rebuild();
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    // Guide n (0 to 2047) is done when its history bit is set.
    static bool IsGuideComplete(uint32_t guideId);
    static bool HasPrize(const GuideTemplate& guide);

    CHUDListView* GetList() const { return m_ui.m_pListView; }
    CHUDLabel* GetTitleLabel() const { return m_ui.m_pTitle; }
    CHUDRichLabel* GetInfoLabel() const { return m_ui.m_pInfo; }
    CHUDRichLabel* GetCheckPointLabel() const { return m_ui.m_pCheckPoint; }
    CHUDRichLabel* GetAwardLabel() const { return m_ui.m_pAwardInfo; }
    CHUDButton* GetPrizeButton() const { return m_ui.m_pGetAward; }
    uint32_t GetCurrentGuide() const { return m_nCurrentGuide; }

private:
    void ClearTexts();
    void ClearRows();
    void AppendRow(const GuideTemplate& guide, int32_t colour, int32_t action, int32_t prize, int32_t done);
    void ShowSelection();
    void WritePrizes(const GuideTemplate& guide);
    void WriteChecks(const GuideTemplate& guide, const GuideEntry* entry);
    void CollectPrize();
    void HideScrollers();

    struct {
        CHUDLabel* m_pTitle = nullptr;
        CHUDListView* m_pListView = nullptr;
        CHUDRichLabel* m_pInfo = nullptr;
        CHUDButton* m_pGetAward = nullptr;
        CHUDRichLabel* m_pCheckPoint = nullptr;
        CHUDRichLabel* m_pAwardInfo = nullptr;
    } m_ui;
    CGuideTextScroller m_InfoScroller;
    CGuideTextScroller m_AwardScroller;
    CGuideTextScroller m_CheckScroller;
    uint32_t m_nCurrentGuide = 0;
    int32_t m_nKind = 0;
    int32_t m_nNextRowId = 0;
};
