// The quiz window: follows the server's quiz round (start countdown, per
// question a preview in which a help may be spent, the choice of one of
// three answers, the result), shows the top list, and leaves the activity
// when the player closes it during a round. Made with the world screen and
// hidden until a round begins; the player carries status 1020 while it is
// shown.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDList;
class CHUDPicture;
class CHUDRadioButton;
class IMessageReader;

class DlgQuiz;
inline DlgQuiz* g_pDlgQuiz = nullptr;

class DlgQuiz : public CHUDDialog {
public:
    using DrawsNothingWhileHiddenClass = DlgQuiz;
    static constexpr uint32_t kPlayerStatus = 1020;
    static constexpr int32_t kHelpButtons = 6;
    static constexpr int32_t kAnswers = 3;
    static constexpr int32_t kFirstHelpId = 30015;
    static constexpr int32_t kFirstAnswerId = 30024;
    static constexpr int32_t kFirstAnswerLabelId = 30027;

    enum State : int32_t {
        kIdle,
        kWaitingCountdown,
        kWaiting,
        kPreview,
        kChoosing,
        kChoosingAfterHint,
        kChoosingAfterRemoval,
        kResult,
        kEnding
    };

    DlgQuiz();
    ~DlgQuiz() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    int Render(CHUDRenderMessage* message) override;

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    void StartCountdown(const char* key, int32_t seconds);
    void TickCountdown();
    void SetState(int32_t state);
    void ShowQuestion();
    void ShowScore(int32_t right, int32_t points, int32_t place);
    void ShowTopBoard();
    void Reset();
    // The ending's close: hides a shown window, resets a hidden one.
    void EndQuiz();
    void OnHelpButton(int32_t button);
    void OnHelpResponse(int32_t kind, int32_t answer);
    void OnAnswer(int32_t answer);
    void OnHelp();

    int32_t GetState() const { return m_nState; }
    int32_t GetCountdown() const { return m_nCountdown; }
    bool IsHelpUsed(int32_t button) const { return button >= 0 && button < kHelpButtons && m_bHelpUsed[button]; }
    CHUDButton* GetHelpButton(int32_t button) const { return m_pHelpButtons[button]; }
    CHUDRadioButton* GetAnswerButton(int32_t answer) const { return m_pAnswerButtons[answer]; }
    CHUDLabel* GetAnswerLabel(int32_t answer) const { return m_pAnswerLabels[answer]; }
    CHUDLabel* GetCountLabel() const { return m_pLblCount; }
    CHUDLabel* GetTimerLabel() const { return m_pLblTimer; }
    CHUDLabel* GetQuestionLabel() const { return m_pLblQuestion; }
    CHUDLabel* GetRankLabel() const { return m_pLblRank; }
    CHUDLabel* GetScoreLabel() const { return m_pLblScore; }
    CHUDList* GetTopList() const { return m_pLstRank; }
    CHUDPicture* GetSpritePicture() const { return m_pPicSprite; }
    CHUDButton* GetCloseButton() const { return m_pBtnClose; }
    CHUDButton* GetHelpPageButton() const { return m_pBtnHelp; }

private:
    void SetTimerText();
    void SendLeave();

    CHUDButton* m_pHelpButtons[kHelpButtons] = {};
    CHUDLabel* m_pLblCount = nullptr;
    CHUDLabel* m_pLblTimer = nullptr;
    CHUDLabel* m_pLblQuestion = nullptr;
    CHUDRadioButton* m_pAnswerButtons[kAnswers] = {};
    CHUDLabel* m_pAnswerLabels[kAnswers] = {};
    CHUDList* m_pLstRank = nullptr;
    CHUDLabel* m_pLblRank = nullptr;
    CHUDLabel* m_pLblScore = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDPicture* m_pPicSprite = nullptr;

    int32_t m_nActivityId = 0;
    int32_t m_nQuestionIndex = 0;
    int32_t m_nQuestionCount = 0;
    int32_t m_nState = kIdle;
    int32_t m_nHelpKind = 0;
    int32_t m_nHelpAnswer = -1;
    bool m_bHelpUsed[kHelpButtons] = {};
    int32_t m_nCountdown = 0;
    std::u16string m_strCountdownText;
    float m_fCountdownBase = 0.0f;
    bool m_bBound = false;
};
