// The loudspeaker view above the chat views: the newest loudspeaker line
// (channel 0x8000) with its sender's titles and name, kept for the seconds
// the loudspeaker item gives, with the item's interface effect over it and,
// for the player's own line, the item's sound. It also builds the preview
// of the loudspeaker input.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"
#include "KyvTime.h"

class CClientFXMgr;
class CHUDRichLabel;
class IMessageReader;
struct ChatLine;

class DlgChatSpeakerView;
inline DlgChatSpeakerView* g_pDlgChatSpeakerView = nullptr;

class DlgChatSpeakerView : public CHUDDialog {
public:
    // Render returns at once while the dialog is hidden (DialogFactory.h).
    using DrawsNothingWhileHiddenClass = DlgChatSpeakerView;

    static constexpr uint32_t kChannel = 0x8000;
    static constexpr int32_t kSplitStyleHoverless = 1201;
    static constexpr int32_t kMaxStackHeight = 595;

    DlgChatSpeakerView();
    ~DlgChatSpeakerView() override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnMButtonDown(CHUDMouseMessage* message) override;
    void OnMButtonUp(CHUDMouseMessage* message) override;
    void OnRButtonDown(CHUDMouseMessage* message) override;
    void OnRButtonUp(CHUDMouseMessage* message) override;
    void OnLButtonDblClk(CHUDMouseMessage* message) override;
    void OnRButtonDblClk(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    int Render(CHUDRenderMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // The effects manager that plays the lines' effects (set at start-up).
    void SetFxMgr(CClientFXMgr* manager) { m_pFxMgr = manager; }
    CClientFXMgr* GetFxMgr() const { return m_pFxMgr; }

    void ShowLine(const ChatLine& line);
    bool BuildLineMarkup(std::string& out, const ChatLine& line, int32_t colourStyle) const;
    void BuildPreview(std::string& out, const std::string& markup, int32_t colourStyle) const;
    void Dismiss();
    void Reposition();

    CHUDRichLabel* GetLabel() const { return m_pLabel; }
    int32_t GetRemainingMs() const { return m_Timer.GetRemaining(); }
    const std::string& GetEffectName() const { return m_EffectName; }
    int32_t GetSoundId() const { return m_SoundId; }

private:
    uint32_t OnLoginEvent(uint32_t eventId, IMessageReader* reader);
    void PassThrough(CHUDMouseMessage* message);
    // The effect's place: (x, y, depth).
    void EffectPosition(float& x, float& y, float& depth) const;
    void StartEffect();
    void MoveEffect();
    void StopEffect();
    void StopSound();

    CHUDRichLabel* m_pLabel = nullptr;
    CCountdownTimer m_Timer;
    std::string m_EffectName;
    int32_t m_Placement = 0;
    CClientFXMgr* m_pFxMgr = nullptr;
    int32_t m_SoundId = -1;
};
