// The treasure box: the window in which the player opens a treasure-box
// item. Sixteen item slots form a ring round a centre slot; a highlight runs
// round the ring and comes to rest on the prize that the server chose. The
// buttons Begin, Stop and Take, two automatic modes, the prize's destination
// (bag or system storage) and today's number of opened boxes. Shown from
// outside; it hides itself whenever the prize is taken, and any close
// settles a pending prize.
#pragma once

#include <cstdint>

#include "HUDDialog.h"
#include "RouletteSpinner.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDLabel;
class CHUDPicture;
class CHUDRadioButton;
class CHUDSlot;
class IMessageReader;
struct ItemTemplate;

class DlgTreasureBox;
inline DlgTreasureBox* g_pDlgTreasureBox = nullptr;

class DlgTreasureBox : public CHUDDialog {
public:
    using DrawsNothingWhileHiddenClass = DlgTreasureBox;
    static constexpr int32_t kSlotCount = 17;
    static constexpr int32_t kCentreSlot = 16;
    static constexpr int32_t kRingSize = 16;
    static constexpr uint32_t kPlayerStatus = 1019;
    static constexpr uint32_t kOpenAction = 121;
    static constexpr int32_t kBag = 2;
    static constexpr int32_t kSystemStorage = 4;
    static constexpr float kAutoStepDelay = 0.5f;

    DlgTreasureBox();
    ~DlgTreasureBox() override;
    void Show(bool show) override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int Render(CHUDRenderMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // The inventory's use of a box item: asks the server to open it. False
    // when a player status forbids the opening.
    bool OpenBox(int32_t bagSlot, const ItemTemplate& box);
    // A box item used from the bag: the box is asked for and the window
    // opens on it (the window never shows itself).
    void OpenWithItem(int32_t bagSlot, const ItemTemplate& box);
    void Begin();
    void Stop();
    // The slots the wheel runs from Stop to the prize: between 24 and 39.
    static int32_t StoppingDistance(int32_t currentSlot, int32_t prizeSlot);
    // The player's own take (buttons, Esc, the automatic step) sends the
    // flag of the automatic boxes; a forced close sends 0.
    void Take(bool own = true);
    void SendTake(int32_t flag);
    void OnCompleteAutomataChanged();
    void AutoStep();
    void ApplyPrizeList();

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    int32_t GetTodayOpenCount() const { return m_nTodayOpenCount; }
    int32_t GetPrizeSlot() const { return m_nPrizeSlot; }
    int32_t GetHighlightedSlot() const { return m_nHighlightedSlot; }
    int32_t GetDestination() const { return m_nDestination; }
    bool IsPrizePending() const { return m_nPrizePending != 0; }
    const RouletteSpinner& GetSpinner() const { return m_Spinner; }
    CHUDSlot* GetSlot(int32_t i) const { return m_pSlots[i]; }
    CHUDButton* GetBeginButton() const { return m_pBtnBegin; }
    CHUDButton* GetStopButton() const { return m_pBtnStop; }
    CHUDButton* GetTakeButton() const { return m_pBtnTake; }
    CHUDButton* GetCloseButton() const { return m_pBtnClose; }
    CHUDCheckBox* GetAutomataNextBox() const { return m_pChkAutomataNext; }
    CHUDCheckBox* GetCompleteAutomataBox() const { return m_pChkCompleteAutomata; }
    CHUDRadioButton* GetPackageRadio() const { return m_pRadPackage; }
    CHUDRadioButton* GetStorageRadio() const { return m_pRadSystemStorage; }
    CHUDLabel* GetTodayCountLabel() const { return m_pLblTodayCount; }

private:
    void ResetSpinner();
    void FollowHighlight();
    // The frames run the wheel and the automatic steps, shown or not, while
    // the wheel turns or an automatic step is due.
    void NoteHiddenWork();
    float Now() const;

    CHUDSlot* m_pSlots[kSlotCount] = {};
    CHUDPicture* m_pPicOrnament = nullptr;
    CHUDCheckBox* m_pChkAutomataNext = nullptr;
    CHUDCheckBox* m_pChkCompleteAutomata = nullptr;
    CHUDRadioButton* m_pRadPackage = nullptr;
    CHUDRadioButton* m_pRadSystemStorage = nullptr;
    CHUDButton* m_pBtnBegin = nullptr;
    CHUDButton* m_pBtnStop = nullptr;
    CHUDButton* m_pBtnTake = nullptr;
    CHUDLabel* m_pLblTodayCount = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;

    RouletteSpinner m_Spinner;
    int32_t m_nHighlightedSlot = kCentreSlot;
    float m_fAutoStepTime = 0.0f;
    int32_t m_nPrizePending = 0;
    int32_t m_nCanBegin = 1;
    int32_t m_nDestination = 0;
    uint32_t m_nBoxTemplateId = 0;
    int32_t m_nPrizeSlot = 0;
    int32_t m_nTodayOpenCount = 0;
    int32_t m_nUseBag = 0;
    int32_t m_nInitialAutomataNext = 0;
    int32_t m_nInitialCompleteAutomata = 0;
    int32_t m_nInitialX = 0;
    int32_t m_nInitialY = 0;
    int32_t m_nStatusAdded = 0;
    // The flag that hiding sends with a pending prize: 0 unless the
    // player's own take hides the window.
    int32_t m_nHideTakeFlag = 0;
};
