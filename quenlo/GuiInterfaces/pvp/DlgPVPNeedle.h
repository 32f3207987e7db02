// The PvP contest gauge: a needle between -range and +range over three
// zones (left, a neutral middle whose half-width is the threshold, right),
// the two sides' names, a success or failure flash when the struggle value
// crosses the threshold, and a sprite telling which side is pushing. Drawn
// from the player's point of view: when he belongs to the first side the
// value is mirrored. One instance, made with the world screen; the server's
// events show and hide it.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDLabel;
class CHUDProgressBar;
class IMessageReader;

// The 100-byte stand record of INLMSG_GS2C_PVP_CONTEST_STAND_INFO_NOTIFY.
struct PvpContestStandRecord {
    static constexpr uint32_t kBytes = 100;
    static constexpr uint32_t kNameBytes = 36;
    int32_t nRange = 0;
    int32_t nThreshold = 0;
    int32_t nPosition = 0;
    int32_t nFirstSide = 0;
    int32_t nSecondSide = 0;
    int32_t nSprite = 0;
    int32_t nCursorFlag = 0;
    char szFirstName[kNameBytes] = {};
    char szSecondName[kNameBytes] = {};

    // Little-endian from the record's bytes.
    static PvpContestStandRecord Decode(const uint8_t (&bytes)[kBytes]);
};

class DlgPVPNeedle;
inline DlgPVPNeedle* g_pDlgPVPNeedle = nullptr;

class DlgPVPNeedle : public CHUDDialog {
public:
    // Render returns at once while the dialog is hidden (DialogFactory.h).
    using DrawsNothingWhileHiddenClass = DlgPVPNeedle;

    DlgPVPNeedle();
    ~DlgPVPNeedle() override;
    int OnInitDialog() override;
    int Render(CHUDRenderMessage* message) override;

    void Update(const PvpContestStandRecord& record);
    void ResizeZones(int32_t range, int32_t threshold);

    int32_t GetGaugeWidth() const { return m_nWidth; }
    int32_t GetGaugeHeight() const { return m_nHeight; }
    const PvpContestStandRecord& GetLastRecord() const { return m_Last; }
    CHUDWindow* GetBackground() const { return m_pFrmBackground; }
    CHUDWindow* GetZone(int32_t i) const { return i == 0 ? m_pFrmG : i == 1 ? m_pFrmY : i == 2 ? m_pFrmR : nullptr; }
    CHUDProgressBar* GetNeedle() const { return m_pPbr; }
    CHUDLabel* GetLeftName() const { return m_pLblL; }
    CHUDLabel* GetRightName() const { return m_pLblR; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDWindow* m_pFrmBackground = nullptr;
    CHUDWindow* m_pFrmG = nullptr;
    CHUDWindow* m_pFrmY = nullptr;
    CHUDWindow* m_pFrmR = nullptr;
    CHUDProgressBar* m_pPbr = nullptr;
    CHUDLabel* m_pLblL = nullptr;
    CHUDLabel* m_pLblR = nullptr;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    PvpContestStandRecord m_Last;
};
