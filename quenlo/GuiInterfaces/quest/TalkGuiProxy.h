// The NPC conversation: the pages the server's NPC scripts send, shown as
// rich text in a scrolling panel. A link click goes back as a text command;
// quest pages are written from the quest's data with Accept or Complete and
// Give up; a quest's choice reward can be picked, and a single fitting one
// is picked at once. The guide asks where a link or an icon of the page is.
// One instance, made with the world screen; player status 1001 is held
// while it is shown.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDMessage;
class CHUDPanel;
class CHUDRichLabel;
class CHUDScrollBar;
class IMessageReader;

class TalkGuiProxy;
inline TalkGuiProxy* g_pTalkGuiProxy = nullptr;

// The link-click handler of quest rich texts (event 1006): customdata 1
// walks to the KeyWord of the link id, 2 sends the id as a quest query
// choice, anything else is a conversation command.
void OnQuestTextLink(CHUDMessage* message);

class TalkGuiProxy : public CHUDDialog {
public:
    static constexpr uint32_t kPlayerStatus = 1001;
    // Choice rewards carry icon ids 11 to 16.
    static constexpr int32_t kChoiceIconBase = 11;

    struct BaseCtrl {
        CHUDButton* pButtonHelp = nullptr;
        CHUDButton* pButtonClose = nullptr;
        CHUDButton* pButtonCancel = nullptr;
        CHUDButton* pButtonAccept = nullptr;
        CHUDPanel* pDynamicPanel = nullptr;
        CHUDLabel* pNpcLabel = nullptr;
        CHUDScrollBar* m_pScrollBarV = nullptr;
    };

    TalkGuiProxy();
    ~TalkGuiProxy() override;

    void Show(bool show) override;
    void OnMouseWheel(CHUDMouseMessage* message) override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    void ShowPage(uint32_t kind, const std::string& text);
    void ClosePage();
    void SelectLink(const std::string& id);
    void OnAccept();
    void OnComplete();
    void OnClose();
    void ShowAcceptButtons(uint32_t questId);
    void ShowCompleteButtons(uint32_t questId);
    void ShowFarewellButton();
    // A choice reward icon clicked (type 1 only).
    void ChooseReward(int32_t iconId, int32_t iconType);
    void HighlightChoiceReward();
    // "&T&L": the screen point of the page's link or icon L while the
    // target NPC has template T; the no-target point otherwise.
    HUD_POSITION GetLinkPosition(const char* text);
    HUD_POSITION GetIconPosition(const char* text);

    const BaseCtrl& GetControls() const { return m_BaseCtrl; }
    CHUDRichLabel* GetCurrentLabel() const;
    int32_t GetPageQuestId() const { return m_nPageQuestId; }
    int32_t GetChosenReward() const;

private:
    bool BindControls();
    void SendTalkSelect(const std::string& command);
    void BuildContent(const std::string& document);
    void UpdateScrollBar();
    void ScrollTo(int32_t position);
    void ChooseFittingReward();
    uint32_t OnQuestAccept(uint32_t eventId, IMessageReader* reader);
    uint32_t OnQuestComplete(uint32_t eventId, IMessageReader* reader);

    BaseCtrl m_BaseCtrl;
    bool m_bChoiceSent = false;
    int32_t m_nPageQuestId = -1;
};
