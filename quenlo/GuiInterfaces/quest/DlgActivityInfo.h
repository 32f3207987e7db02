// One activity of the activity list in a small window: its description with
// the attempts left filled in, its icon, and the buttons to join it or walk
// to its place. The activity assistant page opens it for the activity the
// player picked; it reaches the window through g_pDlgActivityInfo.
#pragma once

#include <cstdint>

#include "ActivityEntry.h"
#include "HUDDialog.h"

class CHUDButton;
class CHUDPanel;
class CHUDRichLabel;
class CHUDScrollBar;
class CHUDSlot;
struct ActivityTypeTemplate;

class DlgActivityInfo;
inline DlgActivityInfo* g_pDlgActivityInfo = nullptr;

class DlgActivityInfo : public CHUDDialog {
public:
    static constexpr int32_t kScrollBarId = 5000;
    static constexpr int32_t kScrollStep = 10;

    DlgActivityInfo();
    ~DlgActivityInfo() override;
    void OnMouseWheel(CHUDMouseMessage* message) override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;

    // Hides the window, then fills it for the entry and shows it when the
    // flag is nonzero; nothing more for a null entry or an activity without
    // its type record.
    void ShowActivity(const ActivityEntry* entry, int32_t show);

    // 1 while it shows an activity opened from a gang activity row (the gang
    // activity window then hides it with itself); 0 otherwise.
    void SetMode(int32_t mode) { m_nMode = mode; }
    int32_t GetMode() const { return m_nMode; }

    uint32_t GetActivityId() const { return m_nActivityId; }
    const ActivityTypeTemplate* GetActivityType() const { return m_pActivity; }
    CHUDButton* GetCloseButton() const { return m_pBtnClose; }
    CHUDButton* GetJoinButton() const { return m_pBtnJoin; }
    CHUDButton* GetPathButton() const { return m_pBtnGoPath; }
    CHUDButton* GetCancelButton() const { return m_pBtnCancel; }
    CHUDPanel* GetPanel() const { return m_pPanel; }
    CHUDRichLabel* GetDescLabel() const { return m_pRblDesc; }
    CHUDSlot* GetIconSlot() const { return m_pSlotIcon; }
    CHUDScrollBar* GetScrollBar() const { return m_pScrollBar; }

private:
    void FillPanel(const ActivityEntry& entry);
    void LayoutDescription();
    void ScrollTo(int32_t position);

    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnJoin = nullptr;
    CHUDButton* m_pBtnGoPath = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;
    CHUDPanel* m_pPanel = nullptr;
    CHUDRichLabel* m_pRblDesc = nullptr;
    CHUDSlot* m_pSlotIcon = nullptr;
    CHUDScrollBar* m_pScrollBar = nullptr;
    uint32_t m_nActivityId = 0;
    const ActivityTypeTemplate* m_pActivity = nullptr;
    int32_t m_nMode = 0;
};
