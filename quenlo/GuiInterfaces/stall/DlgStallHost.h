// The stall window: the one frame that shows a stall, the player's own
// (states 1 set up and 2 open for business, the host panel PnlStallHost) or
// another player's (state 3, the guest panel PnlStallGuest). It keeps the
// stall state as the server reports it, the page shown (sale or buy), the
// stall's owner and the stalls the player marked. One instance, made with
// the world screen; the bag, the chat, the action panel, the name plates
// and the client shell reach it.
#pragma once

#include <cstdint>
#include <vector>

#include "HUDBoxRef.h"
#include "HUDDialog.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDMessageBox;
class CHUDRadioButton;
class IMessageReader;
class PnlStallBase;
class PnlStallGuest;
class PnlStallHost;
struct CHAR_DATA;

class DlgStallHost;
inline DlgStallHost* g_pDlgStallHost = nullptr;

class DlgStallHost : public CHUDDialog {
public:
    enum : int32_t { kStateNone = 0, kStateSettingUp = 1, kStateOpen = 2, kStateVisiting = 3 };
    enum : uint32_t { kOperationSetUp = 0, kOperationOpen = 1, kOperationStop = 2, kOperationClose = 3 };
    enum : uint32_t { kPageBuy = 0, kPageSale = 1 };
    static constexpr uint32_t kPlayerStatus = 1024;
    static constexpr uint32_t kStallAction = 124;
    static constexpr int32_t kSignStyle = 2117;
    static constexpr int32_t kFocusedSignStyle = 2118;

    DlgStallHost();
    ~DlgStallHost() override;
    int OnCreate() override;
    int OnInitDialog() override;
    void Show(bool show) override;
    void OnShow() override;
    void OnHide() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    // --- what other windows call -------------------------------------------------
    // The bag's stall button and the action panel: set up the own stall.
    void RequestOpenStall();
    bool IsState(int32_t state) const { return m_nState == state; }
    bool IsSalePage(uint32_t page) const { return m_nPage == page; }
    // A bag item dropped on a stall slot (its index) or right-clicked while
    // the window is shown (0: the panel chooses the slot).
    virtual void AddItemToStall(uint32_t bagIndex, uint32_t gridIndex);
    // The template of an item link the player activates in a chat view.
    virtual void AddTemplateToStall(uint32_t templateId);
    // The colour style of a player's stall sign on the name plates.
    int32_t GetStallSignStyle(const CHAR_DATA* data) const;
    uint32_t GetStallOwner() const { return m_nStallOwner; }
    int32_t GetState() const { return m_nState; }
    uint32_t GetPage() const { return m_nPage; }

    // The close button and Escape: asks first while the own stall is open.
    void RequestClose();
    // The page radios after a click.
    void ChoosePage(uint32_t page);
    // The visited stall's pages decide which radios work and which opens.
    void UpdatePageRadios();
    void ShowHelp();
    // The focus check box changed: the owner joins or leaves the list.
    void OnFocusChanged();

    PnlStallHost* GetHostPanel() const { return m_pHostPanel; }
    PnlStallGuest* GetGuestPanel() const { return m_pGuestPanel; }
    PnlStallBase* GetCurrentPanel() const { return m_pCurrentPanel; }
    CHUDRadioButton* GetSaleRadio() const { return m_pRadSale; }
    CHUDRadioButton* GetBuyRadio() const { return m_pRadBuy; }
    CHUDCheckBox* GetFocusCheck() const { return m_pChkFocus; }
    const std::vector<uint32_t>& GetFocusList() const { return m_FocusList; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void OnStateChanged(uint32_t value);
    void EndStall();
    // The caption from the stall style's record; unchanged without one.
    void SetStyleCaption(uint32_t styleId);
    bool VisitedHasSaleGoods() const;
    bool VisitedHasBuyGoods() const;

    PnlStallBase* m_pCurrentPanel = nullptr;
    PnlStallHost* m_pHostPanel = nullptr;
    PnlStallGuest* m_pGuestPanel = nullptr;
    CHUDRadioButton* m_pRadSale = nullptr;
    CHUDRadioButton* m_pRadBuy = nullptr;
    CHUDCheckBox* m_pChkFocus = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    THUDBoxRef<CHUDMessageBox> m_CloseConfirm;
    int32_t m_nState = kStateNone;
    uint32_t m_nPage = kPageSale;
    uint32_t m_nStallOwner = 0;
    std::vector<uint32_t> m_FocusList;
};

// The stall window's service for the client shell, installed with the
// module.
void BindStallWindows();
void UnbindStallWindows();
