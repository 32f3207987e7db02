// The casting bar of the local player: the server starts, stops or breaks a
// chant; the bar fills over the chant's duration and ends with a success or
// failure picture; Escape cancels the chant. One instance, made with the
// world screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDProgressBar;
class IMessageReader;

class DlgIntonate;
inline DlgIntonate* g_pDlgIntonate = nullptr;

class DlgIntonate : public CHUDDialog {
public:
    // Render returns at once while the dialog is hidden (DialogFactory.h).
    using DrawsNothingWhileHiddenClass = DlgIntonate;

    static constexpr uint32_t kPlayerFlagChanting = 0x2000;
    static constexpr uint32_t kStatusChanting = 1035;

    DlgIntonate();
    ~DlgIntonate() override;
    int OnInitDialog() override;
    int Render(CHUDRenderMessage* message) override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    // {6, INLMSG_C2S_CANCEL_CHANT, u8 kind} while the bar is shown and the
    // chant kind is below 7; nothing otherwise.
    void CancelCast();
    // Shown for a chant, not for the end picture of one that is over.
    bool IsChanting() const;
    // The bar's value for the engine time now (seconds); 100 once the chant
    // is over, which also resets the start.
    void UpdateProgress(float now);

    int8_t GetChantKind() const { return m_nChantKind; }
    uint32_t GetDurationMs() const { return m_nDurationMs; }
    float GetStartTime() const { return m_fStartTime; }
    CHUDProgressBar* GetBar() const { return m_pBar; }

private:
    uint32_t OnChantStart(uint32_t eventId, IMessageReader* reader);
    uint32_t OnChantEnd(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPlayerLogin(uint32_t eventId, IMessageReader* reader);
    void EndWithSprite(const char* sprite);

    CHUDProgressBar* m_pBar = nullptr;
    int8_t m_nChantKind = 0;
    uint32_t m_nDurationMs = 0;
    float m_fStartTime = 0.0f;
    // The chant is over: its end picture plays from this engine time.
    bool m_bEnding = false;
    float m_fEndTime = 0.0f;
};
