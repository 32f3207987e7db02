// The typed-code check of the game server: the server demands a code shown
// as a picture, the picture comes from the web server on a worker thread,
// the player types the code and the answer goes back. The login and the
// world screen each make one; each acts only while its screen is active.
// The pending picture is shared by both, under one lock that lives for the
// process.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "HUDDialog.h"

class CHUDButton;
class CHUDEditBox;
class CHUDImage;
class CHUDLabel;
class IMessageReader;
struct LTTextureHandle;

// The texture of an image held in memory (a code or answer picture the web
// server sent); null for bytes that are no image.
LTTextureHandle* MakeVerifyTexture(const char* block, size_t size);

class DlgVerifyCode : public CHUDDialog {
public:
    using DrawsNothingWhileHiddenClass = DlgVerifyCode;
    // The kind of the require and result notifications this window takes.
    static constexpr uint32_t kKindCode = 0;

    struct Controls {
        CHUDImage* m_pImgPassword = nullptr;
        CHUDLabel* m_pLblError = nullptr;
        CHUDWindow* m_pFrmEdtInput = nullptr;
        CHUDEditBox* m_pEdtInput = nullptr;
        CHUDLabel* m_pLblHint = nullptr;
        CHUDButton* m_pBtnSubmit = nullptr;
        CHUDButton* m_pBtnCancel = nullptr;
    };

    DlgVerifyCode();
    ~DlgVerifyCode() override;

    int Render(CHUDRenderMessage* message) override;
    int OnInitDialog() override;
    // Makes the window its screen's active window and focuses the edit box.
    void OnShow() override;

    // A random place on the screen, no picture, and a fetch of the code
    // picture unless one runs.
    void RequestPicture();
    // With a typed code: {6, INLMSG_SEND_CAPTCHA_RESULT, code} and closes.
    void Submit();
    // Once the fetch has ended: the pending picture becomes the picture's
    // texture (when it is an image) and is freed. The per-frame step.
    void CollectPicture();
    bool IsFetchRunning() const { return m_hFetchThread != nullptr; }
    // Waits for a running fetch to end (tests).
    void WaitForFetch();
    uint32_t GetVerifyId() const { return m_nVerifyId; }
    const Controls& GetControls() const { return m_ui; }

    // The code picture's address under the web base: "/imageCreate.php?c=%d".
    static std::string MakeCodeAddress(const char* base, uint32_t verifyId);

private:
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);
    bool IsOnActiveScreen() const;
    void OnRequire(IMessageReader* reader);
    void OnResult(IMessageReader* reader);
    void OnCancelClicked();
    void JoinFetch();

    Controls m_ui;
    void* m_hFetchThread = nullptr;
    std::atomic<bool> m_bCancel{false};
    uint32_t m_nVerifyId = 0;
};
