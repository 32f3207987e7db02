// The one-line chat input at the bottom of the world screen. The player
// picks a channel (button, menu, Tab, a "//" command, a channel link or the
// shortcut panel), types text with faces and item links, chooses a whisper
// target and presses Enter: the window checks the channel's send interval
// and level rule and raises 1001 (or 1002 for a GM command), which the chat
// manager sends. While idle it is collapsed: slid left, with the channel
// shortcut panel shown in its place.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "HUDDialog.h"
#include "HUDPanel.h"

class CHUDButton;
class CHUDComboBox;
class CHUDMenu;
class CHUDMessage;
class CHUDNotifyMessage;
class CHUDRichEditBox;
class CSlotObject;
class IMessageReader;

// The five channel buttons shown while the chat input is collapsed; each
// carries its channel flag as its window data.
class DlgChatChannelShortCut : public CHUDPanel {
public:
    explicit DlgChatChannelShortCut(CHUDContainer* parent) : CHUDPanel(parent) {}
    int OnInitPanel() override;

private:
    void OnButton(CHUDMessage* message);
};

class DlgChatInput : public CHUDDialog {
public:
    static constexpr int32_t kChannelCount = 11;
    static constexpr size_t kMaxRecentTargets = 6;
    static constexpr uint32_t kPromptWhite = 0xFFFFFFFFu;

    DlgChatInput();
    ~DlgChatInput() override;
    int OnCreate() override;
    int OnInitDialog() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    void SetCollapsed(bool collapsed);
    bool IsCollapsed() const { return m_bCollapsed; }
    bool IsExpanded() const { return !m_bCollapsed; }

    void SelectChannelByIndex(int32_t index);
    void SelectChannelByFlag(uint32_t flag);
    void CycleChannel(bool forward);
    void SetPrivateTarget(const std::u16string& name);
    void AddRecentTarget(const std::u16string& name);

    int InsertChatFace(int32_t faceId);
    int InsertItem(CSlotObject* object);
    int InsertItemLink(int32_t kind, const uint8_t* record);

    // 0 sent (or handed on as a GM command), 1 nothing to send, 2 too early,
    // 3 the newbie channel above its level.
    int Send();
    void OnEnter();
    void Reset();
    void OnPlayerLogin();

    int32_t GetChannelIndex() const { return m_ChannelIndex; }
    uint32_t GetChannelFlag() const;
    const std::list<std::u16string>& GetRecentTargets() const { return m_RecentTargets; }
    CHUDRichEditBox* GetInputBox() const { return m_pRdtInput; }
    CHUDComboBox* GetTargetCombo() const { return m_pCbxTarget; }
    CHUDButton* GetChannelButton() const { return m_pBtnChannel; }
    CHUDMenu* GetChannelMenu() const { return m_pMenuChannel; }
    DlgChatChannelShortCut* GetShortCutPanel() const { return m_pShortCut; }
    float GetLastSendTime(int32_t index) const { return m_LastSend[index]; }

private:
    void OnChannelButton(CHUDMessage* message);
    void OnTargetChosen(CHUDMessage* message);
    void OnTextChanged(CHUDMessage* message);
    void OnFaceButton(CHUDMessage* message);
    void OnEnterButton(CHUDMessage* message);
    void OnChannelMenu(CHUDNotifyMessage* message);
    uint32_t OnLoginEvent(uint32_t eventId, IMessageReader* reader);
    bool ApplyChannelCommand(const std::u16string& lowerText);
    void Activate();
    bool NewbieAllowed() const;

    CHUDButton* m_pBtnChannel = nullptr;
    CHUDComboBox* m_pCbxTarget = nullptr;
    CHUDRichEditBox* m_pRdtInput = nullptr;
    CHUDButton* m_pBtnFace = nullptr;
    HUD_POSITION m_FacePos;
    CHUDButton* m_pBtnEnter = nullptr;
    HUD_POSITION m_EnterPos;
    CHUDMenu* m_pMenuChannel = nullptr;
    DlgChatChannelShortCut* m_pShortCut = nullptr;
    int32_t m_ChannelIndex = 0;
    std::list<std::u16string> m_RecentTargets;
    bool m_bCollapsed = false;
    float m_LastSend[kChannelCount] = {};
    bool m_bCommandLatch = false;
    bool m_bPasting = false;
    bool m_bApplying = false;
};

// The box's text: each text element its characters, any other element one
// line break.
std::u16string GetPlainText(const CHUDRichEditBox* box);
// Replaces every face command ("szCommand" of the face table) found in the
// lower-cased text by its face; true when one was replaced.
bool ApplyFaceShortcuts(CHUDRichEditBox* box, const std::u16string& lowerText);
// The lower-cased (ASCII and wide Latin) copy of a text.
std::u16string LowerChatText(const std::u16string& text);
// The colour of the channel's ChannelTemplate colour style; -1 without one.
uint32_t GetChatInputChannelColor(uint32_t channel);
