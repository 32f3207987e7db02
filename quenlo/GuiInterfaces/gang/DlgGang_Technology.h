// The gang technology window: the gang's science tree with a vertical
// scroll bar, the gang's level, funds and prosperity, the number of learned
// sciences and what they consume. The gang leader learns a science by
// clicking it, after a confirmation and a check of every requirement.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDScrollBar;
class DlgGang_Technology_Tree;
class IMessageReader;
struct GuildScienceTemplate;

class DlgGang_Technology;
inline DlgGang_Technology* g_pDlgGangTechnology = nullptr;

class DlgGang_Technology : public CHUDDialog {
public:
    static constexpr int32_t kScrollBarId = 5000;
    static constexpr int32_t kScrollStep = 10;

    DlgGang_Technology(CHUDContainer* parent = nullptr, int32_t id = -1, const HUD_RECT& rect = HUD_RECT());
    ~DlgGang_Technology() override;
    int OnCreate() override;
    int OnInitDialog() override;
    void OnMouseWheel(CHUDMouseMessage* message) override;

    // Asks for the gang's science tree once per arming (570).
    void RequestTree();
    void ArmTreeRequest() { m_bRequestTree = true; }
    bool IsTreeRequestArmed() const { return m_bRequestTree; }
    void RefreshLabels();
    void LayoutScrollBar();
    void ScrollTo(int32_t position);
    // The learn step of a science's slot.
    void Learn(const GuildScienceTemplate* science);
    // The requirement lines; false when they cannot be built.
    static bool BuildRequirementText(const GuildScienceTemplate& science, std::u16string& out);
    // The first requirement that fails, as its system message id (0 all
    // pass, -1 failed without a message).
    static int32_t CheckRequirements(const GuildScienceTemplate& science);

    DlgGang_Technology_Tree* GetTree() const { return m_pTree; }
    CHUDScrollBar* GetScrollBar() const { return m_pScroll; }
    CHUDLabel* GetLabel(int32_t index) const { return index >= 0 && index < kLabels ? m_pLabels[index] : nullptr; }

    static constexpr int32_t kLabels = 6;

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    DlgGang_Technology_Tree* m_pTree = nullptr;
    CHUDScrollBar* m_pScroll = nullptr;
    // CompletePoint, Level, Money, MoneyDExpend, Flourish, FlourishDExpend.
    CHUDLabel* m_pLabels[kLabels] = {};
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    bool m_bRequestTree = true;
};
