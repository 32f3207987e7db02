// The appraisal dialog: the item being appraised and up to eight possible
// outcomes around a wheel of slots. Retry spins the wheel (a highlight runs
// round, speeds up, cruises and slows down onto the slot the server chose);
// Take accepts the result. One instance, made by the world screen.
#pragma once

#include <cstdint>
#include <vector>

#include "HUDBoxRef.h"
#include "HUDDialog.h"
#include "JugdeSpec.h"

class CHUDButton;
class CHeldItem;
class CHUDMessageBox;
class CHUDSlot;
class DlgRichMessageBox;
class IMessageReader;

class DlgJudge;
inline DlgJudge* g_pDlgJudge = nullptr;

class DlgJudge : public CHUDDialog {
public:
    using DrawsNothingWhileHiddenClass = DlgJudge;
    static constexpr int32_t kWheelSlots = 8;
    static constexpr int32_t kInputIndex = 8;
    enum EPhase : int32_t { kIdle = 0, kSpeedUp = 1, kSlowDown = 2, kCruise = 3 };

    DlgJudge();
    ~DlgJudge() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    int Render(CHUDRenderMessage* message) override;

    using CHUDDialog::Open;
    // Asks to appraise the item at the place for the fee; whether the
    // request went out.
    bool Open(int64_t fee, CHeldItem item);
    void Retry();
    void Take();
    // One step of the wheel at the engine's time and frame time.
    void Advance(float now, float frameTime);

    int32_t GetPhase() const { return m_nPhase; }
    int32_t GetHighlight() const { return m_nHighlight; }
    int32_t GetTarget() const { return m_nTarget; }
    CHUDSlot* GetWheelSlot(int32_t i) const { return i >= 0 && i < kWheelSlots ? m_pWheel[i] : nullptr; }
    CHUDSlot* GetInputSlot() const { return m_pSlotInput; }
    CHUDButton* GetRetryButton() const { return m_pBtnRetry; }
    CHUDButton* GetTakeButton() const { return m_pBtnTake; }

private:
    struct Entry {
        JUDGE_ITEM item;
        uint8_t position = 0;
    };
    void Reset();
    void Fill();
    void Highlight(int32_t index);
    void ShowHelp();
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDButton* m_pBtnRetry = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnTake = nullptr;
    CHUDSlot* m_pSlotInput = nullptr;
    CHUDSlot* m_pWheel[kWheelSlots] = {};
    bool m_bInitialised = false;
    std::vector<Entry> m_Entries;
    THUDBoxRef<CHUDMessageBox> m_OpenBox;
    THUDBoxRef<DlgRichMessageBox> m_OpenRichBox;

    int32_t m_nPhase = kIdle;
    float m_fStart = 0.0f;
    float m_fCruiseEnd = 0.0f;
    float m_fSpeed = 0.0f;
    float m_fPosition = 0.0f;
    int32_t m_nWhole = 0;
    int32_t m_nHighlight = kInputIndex;
    int32_t m_nTarget = 5;
    // Set once the slowing wheel has reached the target: the time it did.
    bool m_bBraking = false;
    float m_fBrakeStart = 0.0f;
};
