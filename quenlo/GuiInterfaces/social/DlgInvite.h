// The invitation pop-ups at the bottom right of the world screen: the base
// dialog answers most invitations with OK and Cancel, five kinds change the
// buttons, the accept and refuse rules and the text (trade, instance,
// activity, transport and tussle). CInviteMgr creates them, hands each its
// invitation and stacks them; a pop-up answers with one reply request.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDRichLabel;
class CTimer;
class IMessageReader;
struct ActivityTypeTemplate;

// One invitation as the manager reads it from INLMSG_GS2C_INVITE_ME.
struct InviteRecord {
    std::string text1;
    std::string text2;
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    int32_t value3 = 0;
    uint32_t value4 = 0;
    uint32_t activityInfoId = 0;
    uint32_t activityTypeId = 0;
};

class DlgInvite : public CHUDDialog {
public:
    static constexpr uint32_t kReminderMs = 120000;
    static constexpr uint8_t kAnswerAccept = 1;
    static constexpr uint8_t kAnswerRefuse = 2;

    DlgInvite();
    ~DlgInvite() override;
    int OnInitDialog() override;
    void Show(bool show) override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    virtual void OnAccept();
    virtual void OnRefuse();
    virtual void SetButtonTexts();
    virtual void SetContent(const InviteRecord& record);

    void SetInvite(int32_t type, const char* name, const InviteRecord& record);
    int32_t GetType() const { return m_nType; }
    const std::string& GetInviter() const { return m_strInviter; }
    bool IsReminded() const { return m_bReminded != 0; }
    void StampNow();
    uint32_t GetStamp() const { return m_dwStamp; }
    void ResetReminder();
    bool IsAutoRefused() const;
    bool CanAccept() const;
    void SendAccept() const;
    void SendRefuse() const;

    CHUDButton* GetOKButton() const { return m_pBtnOK; }
    CHUDButton* GetCancelButton() const { return m_pBtnCancel; }
    CHUDLabel* GetMessageLabel() const { return m_pLblMessage; }
    CHUDRichLabel* GetRewardLabel() const { return m_pRblRewardItem; }
    // The view and chat buttons of the current invitation; null when it
    // has none.
    CHUDButton* GetViewButton() const;
    CHUDButton* GetChatButton() const;
    const ActivityTypeTemplate* GetActivity() const { return m_pActivity; }

protected:
    void SetMessage(const std::u16string& text);
    void SetActivityReward(uint32_t infoId, uint32_t typeId);
    // The inviter's own reply; false when nothing was sent.
    void SendAnswer(uint8_t answer) const;
    // Starts the reminder period again and hides (the reward kinds' refusal
    // before the reminder came back).
    void RefuseUntilReminded();
    void OnReminder(CTimer* timer);

    int32_t m_nType = 0;
    std::u16string m_wstrInviter;
    std::string m_strInviter;
    int32_t m_bReminded = 0;
    uint32_t m_dwStamp = 0;
    HUD_RECT m_rcMessage;
    const ActivityTypeTemplate* m_pActivity = nullptr;
    CTimer* m_pReminder = nullptr;
    CHUDButton* m_pBtnOK = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;
    CHUDLabel* m_pLblMessage = nullptr;
    CHUDButton* m_pBtnObserve = nullptr;
    CHUDRichLabel* m_pRblRewardItem = nullptr;
    CHUDLabel* m_pLblReward = nullptr;

private:
    CHUDButton* MakeTemplateCopy(CHUDButton*& button);
    void ShowViewButton(const std::string& name);
    void ShowChatButton(const std::string& name);

    // One view and one chat button per pop-up, reused by every invitation.
    CHUDButton* m_pBtnView = nullptr;
    CHUDButton* m_pBtnChat = nullptr;
};

class DlgInviteTrade : public DlgInvite {
public:
    void OnAccept() override;
};

class DlgInviteInstance : public DlgInvite {
public:
    void OnAccept() override;
    void SetContent(const InviteRecord& record) override;
};

class DlgInviteActivity : public DlgInvite {
public:
    void OnAccept() override;
    void OnRefuse() override;
    void SetButtonTexts() override;
    void SetContent(const InviteRecord& record) override;
};

class DlgInviteTransport : public DlgInvite {
public:
    void OnAccept() override;
    void OnRefuse() override;
    void SetButtonTexts() override;
    void SetContent(const InviteRecord& record) override;
};

class DlgInviteTussle : public DlgInvite {
public:
    static constexpr float kCountdownSeconds = 15.0f;

    DlgInviteTussle();
    ~DlgInviteTussle() override;
    int OnInitDialog() override;
    int Render(CHUDRenderMessage* message) override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    void OnAccept() override;
    void SetButtonTexts() override;
    void SetContent(const InviteRecord& record) override;
    bool IsWaiting() const { return m_bWaiting != 0; }

private:
    uint32_t OnTussleEvent(uint32_t eventId, IMessageReader* reader);

    float m_fStartTime = 0.0f;
    uint8_t m_bWaiting = 0;
};

// Puts the value into the first "%d" of a text the server sent, and leaves
// every other "%" as it stands: outside text is never a format.
std::string ReplaceFirstConversion(const std::string& text, const char* conversion, const std::string& value);
std::u16string ReplaceFirstConversion(const std::u16string& text, const char16_t* conversion,
                                      const std::u16string& value);
