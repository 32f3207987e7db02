// The character screen's list: up to five characters of the account as
// radio slots (name, level, profession picture, last position or restore
// countdown), selecting one shows its model and tells the server, the
// delete button deletes after a typed confirmation (or restores a character
// in the item-password restore state), and entering the world sends the
// pick for the chosen line. Made from "DlgChar_Sel.xml" on the login screen;
// one instance while it exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDRadioButton;
class CHUDWindow;
class CTimer;
struct CHAR_DATA;
class IMessageReader;

class DlgCharSel : public CHUDDialog {
public:
    static constexpr int32_t kSlotCount = 5;
    // Control ids of slot 0; slot n adds n.
    static constexpr int32_t kNameLabelId = 30008;
    static constexpr int32_t kProfessionPictureId = 30018;
    static constexpr int32_t kLevelLabelId = 30023;
    static constexpr int32_t kLastPositionLabelId = 30028;
    static constexpr int32_t kRadioId = 30033;

    struct RestoreCountdown {
        uint32_t nCharId;
        int32_t nRemaining; // seconds
    };

    // Made by LoadUi: no parent, window id -1, the layout gives the rest.
    DlgCharSel() : DlgCharSel(nullptr, -1, HUD_RECT()) {}
    DlgCharSel(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~DlgCharSel() override;
    static DlgCharSel* Instance();

    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // Shows the character's model, tells the server (with the notify flag)
    // and makes its slot the chosen one; an id no slot holds takes the first
    // character. Nothing without characters.
    void SelectChar(uint32_t charId, int32_t notify);
    // Sends the pick of the chosen character on the chosen line; 0 without
    // a chosen character.
    int32_t EnterWorld();
    uint32_t GetSelectedChar() const { return m_nSelectedChar; }
    // Rebuilds the five slots from the character list.
    void FillSlots();
    // The delete button without the restore state: typed confirmation, then
    // the delete request.
    void DeleteChar();

    uint32_t OnCharEvent(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPickFailed(uint32_t eventId, IMessageReader* reader);
    uint32_t OnWorldEnterRejected(uint32_t eventId, IMessageReader* reader);

    const std::vector<RestoreCountdown>& GetCountdowns() const { return m_Countdowns; }
    CTimer* GetCountdownTimer() const { return m_pTimer; }
    CHUDRadioButton* GetRadio(int32_t slot) const { return m_pRadChars[slot]; }
    CHUDLabel* GetNameLabel(int32_t slot) const { return m_pLblCharName[slot]; }
    CHUDLabel* GetLevelLabel(int32_t slot) const { return m_pLblLevel[slot]; }
    CHUDLabel* GetLastPositionLabel(int32_t slot) const { return m_pLblLastPos[slot]; }
    CHUDWindow* GetProfessionPicture(int32_t slot) const { return m_pPicProfession[slot]; }
    CHUDButton* GetCreateButton() const { return m_pBtnCreateChar; }
    CHUDButton* GetDeleteButton() const { return m_pBtnDeleteChar; }

private:
    // The slot showing the character, or -1.
    int32_t FindCharSlot(uint32_t charId) const;
    void FillLastPosition(int32_t slot, const CHAR_DATA& record);
    void OnRadioEvent(int32_t slot, int32_t eventId);
    void OnDeleteClicked();
    void OnCountdownTick(CTimer* timer);
    void ShowCreateWindow();
    void EnableAfterFailure();
    static void SendRestore(uint32_t charId);

    CHUDLabel* m_pLblCharName[kSlotCount] = {};
    CHUDWindow* m_pPicProfession[kSlotCount] = {};
    CHUDLabel* m_pLblLevel[kSlotCount] = {};
    CHUDLabel* m_pLblLastPos[kSlotCount] = {};
    CHUDRadioButton* m_pRadChars[kSlotCount] = {};
    CHUDButton* m_pBtnCreateChar = nullptr;
    CHUDButton* m_pBtnDeleteChar = nullptr;
    uint32_t m_nSelectedChar = 0;
    // The delete button restores the chosen character instead.
    bool m_bRestoreMode = false;
    std::vector<RestoreCountdown> m_Countdowns;
    CTimer* m_pTimer = nullptr;
};
