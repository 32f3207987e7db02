// The guide prompts: when a teaching, level assistant or growth assistant
// guide is given to the character or finished, a prompt rises at the bottom
// of the screen for ten seconds with the guide's icon, title and short
// text, a mark for new or finished, and a button that opens the guide in
// the guide book. Up to three stand in a column; the list that owns them is
// made on first use.
#pragma once

#include <cstdint>
#include <vector>

#include "HUDDialog.h"
#include "KyvTime.h"

class CHUDButton;
class CHUDLabel;
class CHUDPicture;
class CHUDSlot;
class IMessageReader;
struct GuideTemplate;

class GuideInfoGui : public CHUDDialog {
public:
    // Render returns at once while the dialog is hidden (DialogFactory.h).
    using DrawsNothingWhileHiddenClass = GuideInfoGui;

    static constexpr int32_t kShowTimeMs = 10000;
    // From this much time left on, the hint row blinks every frame.
    static constexpr int32_t kBlinkTimeMs = 8000;

    GuideInfoGui();
    ~GuideInfoGui() override;
    int Render(CHUDRenderMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // Fills and shows the prompt for the guide (prompt kind 0 new, 1
    // finished) and starts its ten seconds.
    void ShowGuide(uint32_t guideId, int32_t kind, const GuideTemplate& guide);
    int32_t GetGuideId() const { return m_nGuideId; }
    int32_t GetTimeLeft() const { return m_Countdown.GetRemaining(); }

    CHUDSlot* GetIcon() const { return m_ui.m_pIcon; }
    CHUDLabel* GetTitleLabel() const { return m_ui.m_pTitle; }
    CHUDLabel* GetInfoLabel() const { return m_ui.m_pInfo; }
    CHUDPicture* GetSpriteBox() const { return m_ui.m_pPicSprShowBox; }
    CHUDButton* GetButton() const { return m_ui.m_pFrame; }
    CHUDPicture* GetSign() const { return m_ui.m_pPicSign; }

private:
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);
    void OnButton();

    struct {
        CHUDSlot* m_pIcon = nullptr;
        CHUDLabel* m_pTitle = nullptr;
        CHUDLabel* m_pInfo = nullptr;
        CHUDPicture* m_pPicSprShowBox = nullptr;
        CHUDButton* m_pFrame = nullptr;
        CHUDPicture* m_pPicSign = nullptr;
    } m_ui;
    int32_t m_nGuideId = -1;
    CCountdownTimer m_Countdown;
};

class GuidePromptList {
public:
    enum : int32_t { kPromptNew = 0, kPromptFinished = 1 };
    static constexpr int32_t kPromptCount = 3;
    // Background styles of the new and finished marks.
    static constexpr int32_t kSignNew = 1000421;
    static constexpr int32_t kSignFinished = 1000422;

    // Made on first use, with its three prompts on the world screen (none
    // without it); DestroyInstance (module unload) forgets them, the screen
    // deletes them.
    static GuidePromptList* GetInstance();
    static GuidePromptList* FindInstance();
    static void DestroyInstance();

    void ShowGuidePrompt(uint32_t guideId, int32_t kind);
    const std::vector<GuideInfoGui*>& GetPrompts() const { return m_Prompts; }
    // Prompt k stands k prompt heights above the base point.
    void Layout();
    // A hidden prompt travels towards the end of the list, to the top of the
    // column.
    void SinkHidden();
    // A prompt that is being deleted leaves the list.
    void Forget(GuideInfoGui* prompt);

private:
    GuidePromptList() = default;
    void Create();

    std::vector<GuideInfoGui*> m_Prompts;
    HUD_SIZE m_Size;
    HUD_POSITION m_Base;
};
