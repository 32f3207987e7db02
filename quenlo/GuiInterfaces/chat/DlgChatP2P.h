// A private conversation in a window of its own, one per partner, with its
// history log beside it. The chat manager creates the windows by partner
// name, hands them the received private lines and shows, minimises or
// restores them; the window sends what the player types as event 1001
// (channel 256) and offers the partner's equipment view, friendship, a team
// invitation and the block list. GetActiveChatP2P names the private chat
// that item links go to.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "HUDDialog.h"

class CHUDButton;
class CHUDMessage;
class CHUDRichEditBox;
class CHUDRichLabel;
class CHUDScrollBar;
class CHUDNotifyMessage;
class CSlotObject;
class DlgChatP2P;
class IMessageReader;

// The conversation's scroll bar and label, laid out alike in the chat
// window and in its log.
struct ChatP2PScroller {
    CHUDRichLabel* label = nullptr;
    CHUDScrollBar* bar = nullptr;
    CHUDButton* up = nullptr;
    bool scrollToEnd = true;

    void Layout(CHUDDialog* window);
    void OnScroll(int32_t position);
    void OnWheel(int32_t delta);
};

class DlgChatP2PLog : public CHUDDialog {
public:
    static constexpr uint32_t kMaxParagraphs = 400;

    explicit DlgChatP2PLog(DlgChatP2P* owner);
    ~DlgChatP2PLog() override;
    int OnInitDialog() override;
    void SetPos(const HUD_POSITION& position) override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnMouseWheel(CHUDMouseMessage* message) override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    void OnShow() override {}

    void AddMessage(const std::string& markup);
    void Clear();
    void ForgetOwner() { m_pOwner = nullptr; }
    CHUDRichLabel* GetLabel() const { return m_Scroll.label; }
    CHUDScrollBar* GetScrollBar() const { return m_Scroll.bar; }

    struct {
        CHUDButton* m_pBtnClose = nullptr;
        CHUDButton* m_pBtnUp = nullptr;
        CHUDButton* m_pBtnDown = nullptr;
    } m_ui;

private:
    uint32_t OnLoginEvent(uint32_t eventId, IMessageReader* reader);

    DlgChatP2P* m_pOwner;
    ChatP2PScroller m_Scroll;
    bool m_bFollowing = false;
};

class DlgChatP2P : public CHUDDialog {
public:
    static constexpr size_t kHistorySize = 5;
    static constexpr uint32_t kMaxParagraphs = 60;
    static constexpr int32_t kScrollBarId = 5001;
    static constexpr uint32_t kChannel = 256;
    static constexpr uint32_t kNoticeColour = 0xffffff00u;

    explicit DlgChatP2P(const std::string& partner);
    ~DlgChatP2P() override;
    void SetPos(const HUD_POSITION& position) override;
    void Show(bool show) override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnMouseWheel(CHUDMouseMessage* message) override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;

    void AddMessage(const std::string& markup, bool split);
    // A yellow notice line of a text in the system code page, then a blank.
    void AddNotice(const char* text);
    void ReloadHistory();
    void ClearAll();
    int InsertFace(int32_t faceId);
    int InsertItemLink(CSlotObject* source);
    int InsertItemLinkById(int32_t itemKind, const uint8_t* record);
    bool IsMinimized() const { return m_bMinimized; }
    void SetMinimized(bool minimized) { m_bMinimized = minimized; }
    // True when there was nothing to send.
    bool SendInput();
    // What a click on the window does: brings its log up with it and makes
    // it the active private chat with the input focused (only the focus
    // while the face panel is popped up).
    void Activate();

    const std::string& GetPartner() const { return m_Partner; }
    const std::list<std::string>& GetHistory() const { return m_History; }
    DlgChatP2PLog* GetLog() const { return m_pLog; }
    CHUDRichLabel* GetLabel() const { return m_Scroll.label; }
    CHUDScrollBar* GetScrollBar() const { return m_Scroll.bar; }
    void ForgetLog() { m_pLog = nullptr; }
    // The log moved by the player: the chat window follows it.
    void FollowLog(const HUD_POSITION& logPos);

    struct {
        CHUDRichEditBox* m_pRichEditBox = nullptr;
        CHUDButton* m_pBtnUp = nullptr;
        CHUDButton* m_pBtnDown = nullptr;
        CHUDButton* m_pBtnWatching = nullptr;
        CHUDButton* m_pBtnFriend = nullptr;
        CHUDButton* m_pBtnMakeTeam = nullptr;
        CHUDButton* m_pBtnFace = nullptr;
        CHUDButton* m_pBtnEnter = nullptr;
        CHUDButton* m_pBtnLog = nullptr;
        CHUDButton* m_pBtnClose = nullptr;
        CHUDButton* m_pBtnMin = nullptr;
        CHUDButton* m_pBtnBlack = nullptr;
    } m_ui;

private:
    void OnWatching(CHUDMessage* message);
    void OnFriend(CHUDMessage* message);
    void OnMakeTeam(CHUDMessage* message);
    void OnBlack(CHUDMessage* message);
    void OnFace(CHUDMessage* message);
    void OnEnter(CHUDMessage* message);
    void OnLog(CHUDMessage* message);
    void OnClose(CHUDMessage* message);
    void OnMin(CHUDMessage* message);
    void OnTextChanged(CHUDMessage* message);
    uint32_t OnLoginEvent(uint32_t eventId, IMessageReader* reader);
    void Leave();

    std::string m_Partner;
    std::list<std::string> m_History;
    ChatP2PScroller m_Scroll;
    bool m_bMinimized = false;
    bool m_bFollowing = false;
    bool m_bApplyingFaces = false;
    DlgChatP2PLog* m_pLog = nullptr;
};

// The private chat most recently shown, or null.
DlgChatP2P* GetActiveChatP2P();
// Forwards the rich label's link and item events (1007-1010, 1012-1014) to
// the window's own handlers of the same ids.
void ForwardChatLabelEvents(CHUDDialog* window, CHUDRichLabel* label);
// Binds the chat manager's handlers of those events on a window.
void BindChatLabelHandlers(CHUDDialog* window);
