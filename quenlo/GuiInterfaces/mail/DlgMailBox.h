// The post: a frame whose three radio buttons switch between the player
// inbox and the system inbox (two PnlMailList panels of one layout) and the
// outbox (PnlMailSend). A mail is read in DlgMailViewer. The mails live in
// the mail spec; the windows only send mail requests and follow the spec's
// notifications. One instance, made with the world screen; the viewer and
// the panels reach it through g_pDlgMailBox.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"

class CHUDButton;
class CHUDRadioButton;
class IMessageReader;
class PnlMailList;
class PnlMailSend;

// The answer to a mail request (INLMSG_S2O_MAIL_OPERATE_RESPONSE).
struct MailOperateResult {
    uint32_t operation = 0;
    uint32_t result = 0;
    std::string mailId;
};
// Reads operation, result and the mail id (at most 127 bytes); a short
// message leaves the fields it lacks empty.
MailOperateResult ReadMailOperateResult(IMessageReader* reader);

// {6, INLMSG_C2S_MAIL_OPERATE, u32 operation, u32 parameter, mail id}.
void SendMailOperate(uint32_t operation, const char* mailId, uint32_t parameter);

// The title of a list row, the viewer and a reply: a returned mail (kind 2)
// gets its prefix; more than 12 characters keep 12 and end in "..".
std::u16string FormatMailTitle(const std::string& titleUtf8, uint32_t kind);

enum : uint32_t {
    kMailOperationSend = 1,
    kMailOperationRead = 2,
    kMailOperationDelete = 3,
    kMailOperationReturn = 4,
    kMailOperationPay = 5,
    kMailOperationTakeItems = 6,
    kMailOperationTakeMoney = 7,
    kMailOperationOpenAll = 8,
};
enum : uint32_t { kMailKindSystem = 1, kMailKindReturned = 2 };
enum : uint32_t { kMailStateUnread = 0, kMailStateRead = 1, kMailStateUnpaid = 2 };
constexpr uint32_t kMailResultDone = 1;

class DlgMailBox;
inline DlgMailBox* g_pDlgMailBox = nullptr;

class DlgMailBox : public CHUDDialog {
public:
    static constexpr uint32_t kPlayerStatus = 1023;
    static constexpr uint64_t kGuiControlFlag = 0x800000;
    // A box holding more mails of a kind than this is shown as full.
    static constexpr uint32_t kFullCount = 40;
    // A reply's title keeps this many characters.
    static constexpr size_t kReplyTitleLength = 12;

    DlgMailBox();
    ~DlgMailBox() override;
    int OnCreate() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    // Each panel shown exactly when its radio button is checked.
    void ShowTabPanels();
    // Both inboxes redraw the row of the mail.
    void RefreshMailRows(const std::string& mailId);
    // Each inbox that had the mail open opens its next one.
    void OpenNextAfterDelete(const std::string& mailId);
    // The outbox, addressed to the name (which cannot be changed until the
    // form is cleared) with the title behind the reply prefix.
    void StartReply(const std::u16string& recipient, const std::u16string& title);
    void UpdateCaption();
    void ShowHelp();

    PnlMailList* GetPlayerInbox() const { return m_pPlayerInbox; }
    PnlMailList* GetSystemInbox() const { return m_pSystemInbox; }
    PnlMailSend* GetOutbox() const { return m_pOutbox; }
    CHUDRadioButton* GetPlayerRadio() const { return m_pRadList; }
    CHUDRadioButton* GetSystemRadio() const { return m_pRadListSys; }
    CHUDRadioButton* GetOutboxRadio() const { return m_pRadSend; }
    CHUDButton* GetHelpButton() const { return m_pBtnHelp; }
    CHUDButton* GetCloseButton() const { return m_pBtnClose; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDRadioButton* m_pRadList = nullptr;
    CHUDRadioButton* m_pRadListSys = nullptr;
    CHUDRadioButton* m_pRadSend = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    PnlMailList* m_pPlayerInbox = nullptr;
    PnlMailList* m_pSystemInbox = nullptr;
    PnlMailSend* m_pOutbox = nullptr;
};
