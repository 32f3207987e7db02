// The friend presents: when the server offers the player a present of silver
// for a friend, a notice button shows; each click opens the oldest pending
// notice in a present dialog, where the player picks one of four amounts,
// sees the experience and the charge it brings, picks or writes a message
// and sends it. The notice button (DlgFriendLargess, one instance, made with
// the world screen, which lists it as DlgFriendPresentBtn) keeps the queue
// of pending notices and the present dialogs it opened; several of those
// may be up at once, one per present, and a hidden one is reused.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "HUDDialog.h"

class CHUDButton;
class CHUDEditBox;
class CHUDLabel;
class CHUDRadioButton;
class CHUDRichLabel;
class IMessageReader;
struct FriendLargessTemplate;

class DlgFriendLargess;
inline DlgFriendLargess* g_pDlgFriendLargess = nullptr;

// One present notice, as the present spec keeps it.
struct FriendPresentNotice {
    std::string strFriendName; // UTF-8
    uint32_t nFriendId = 0;
    int32_t nSpringType = 0;
    int32_t nSpringParam = 0;
    uint32_t nNoticeValue = 0;
};

class DlgFriendPresent : public CHUDDialog {
public:
    static constexpr int32_t kOptions = 4;
    static constexpr int32_t kMessages = 5;
    // The option radios' window ids: option = id - kFirstOptionId.
    static constexpr int32_t kFirstOptionId = 30001;
    static constexpr const char* kLayout = "DlgFriendPresent.xml";

    DlgFriendPresent();
    ~DlgFriendPresent() override;
    int OnInitDialog() override;

    void SetPresent(const FriendPresentNotice& notice) { m_Notice = notice; }
    const FriendPresentNotice& GetPresent() const { return m_Notice; }
    // Fills the dialog from the notice's present row; nothing without one.
    void Refresh();
    // The option radio i was checked: its cost, experience and charge lines.
    void ChooseOption(int32_t option);
    void Send();

    // -1 when none, else 0-3.
    int32_t GetSelectedOption() const { return m_nSelected; }

    // The experience factor of a notice value: 0.1 at 0 rising to 1.0 from
    // about 900 on (limited to 0.05 .. 1).
    static double ExperienceFactor(uint32_t noticeValue);
    // The experience of a present: the formula's value times the row's
    // factor, times the notice value's factor.
    static uint64_t PresentExperience(double formulaValue, float expFactor, uint32_t noticeValue);

private:
    const FriendLargessTemplate* PresentRow() const;
    void UpdateCosts(const FriendLargessTemplate& row);
    void WriteChargeLine(uint32_t charge);
    bool AnyOptionChecked() const;
    void ShowHelp();
    uint32_t OnMailOperate(uint32_t eventId, IMessageReader* reader);
    uint32_t OnCurrency(uint32_t eventId, IMessageReader* reader);

    CHUDRichLabel* m_pRblObject = nullptr;
    CHUDRichLabel* m_pLblPayTitle = nullptr;
    CHUDRichLabel* m_pRbl = nullptr;
    CHUDLabel* m_pLblPay[kOptions] = {};
    CHUDRadioButton* m_pRadPresent[kOptions] = {};
    CHUDRadioButton* m_pRad[kMessages] = {};
    CHUDButton* m_pBtnCancel = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnSend = nullptr;
    CHUDEditBox* m_pEdt = nullptr;

    int32_t m_nSelected = -1;
    bool m_bChoosing = false;
    std::string m_strMessage;
    FriendPresentNotice m_Notice;
    // TITLELABEL2_1, 2_2, 3_1, 3_2 and 3_3, as UTF-8.
    std::string m_strTitle2[2];
    std::string m_strTitle3[3];
};

class DlgFriendLargess : public CHUDDialog {
public:
    static constexpr const char* kSprite = "hud\\Sprite\\FriendPresent.spr";

    DlgFriendLargess();
    ~DlgFriendLargess() override;
    int OnInitDialog() override;

    // Opens the oldest pending notice in a present dialog (the button).
    void OpenOldestPresent();
    // Removes every present dialog it opened from the world screen; the
    // queue and the button stay.
    void CloseAllNotices();
    bool IsAnyPresentWindowShown() const;

    const std::deque<uint32_t>& GetPendingIds() const { return m_Pending; }
    const std::vector<DlgFriendPresent*>& GetPresentDialogs() const { return m_Presents; }
    CHUDButton* GetButton() const { return m_pBtn; }

private:
    void ShowNoticeIcon(const FriendPresentNotice& notice);
    DlgFriendPresent* ObtainPresentDialog();
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDButton* m_pBtn = nullptr;
    CHUDWindow* m_pPicSprShowBox = nullptr;
    std::deque<uint32_t> m_Pending;
    std::vector<DlgFriendPresent*> m_Presents;
};

// The world screen's name of the notice window.
using DlgFriendPresentBtn = DlgFriendLargess;

// The client shell reaches the friend presents through the PvP windows'
// service, which the module's load step installs.
void BindPvpWindows();
void UnbindPvpWindows();
