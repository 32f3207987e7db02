// The salary window: the daily salary, which grows with the day's activity,
// and the weekly salary, which depends on last week's activity, the level
// and the noble level; each with its explanation and a collect button. The
// figures come from the salary spec; the window opens when an info answer
// that asked for it carries the rates.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDRichLabel;
class IMessageReader;

class DlgLaborage;
inline DlgLaborage* g_pDlgLaborage = nullptr;

class DlgLaborage : public CHUDDialog {
public:
    // Render returns at once while the dialog is hidden (DialogFactory.h).
    using DrawsNothingWhileHiddenClass = DlgLaborage;

    enum Kind : int32_t { kWeekly = 1, kDaily = 2 };
    static constexpr uint32_t kGrowAssistRecord = 201;

    DlgLaborage();
    ~DlgLaborage() override;
    int OnInitDialog() override;
    int Render(CHUDRenderMessage* message) override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    void Refresh();
    // The explanations as rich-text documents.
    std::string BuildWeeklyText() const;
    std::string BuildDailyText() const;
    void OnCollect(int32_t kind);
    // The mini map's salary button: hides the window, or asks for the info.
    void Toggle();

    struct Controls {
        CHUDButton* pBtnWeekLaborage = nullptr;
        CHUDButton* pBtnDayLaborage = nullptr;
        CHUDLabel* pWeekTitleLabel = nullptr;
        CHUDLabel* pDayTitleLabel = nullptr;
        CHUDRichLabel* pWeekLaborageRL = nullptr;
        CHUDRichLabel* pDayLaborageRL = nullptr;
        CHUDButton* pBtnGrowAssist = nullptr;
        CHUDButton* m_pBtnClose = nullptr;
    };
    const Controls& GetControls() const { return m_ui; }

private:
    Controls m_ui;
};
