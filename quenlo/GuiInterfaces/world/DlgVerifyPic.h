// The picture check of the game server in the world: the server demands
// that the player picks the picture answering a question. The question and
// its answers come from the web server, then one picture per answer, each
// download on its own worker thread; the pictures stand on a circle and a
// click sends the answer. One instance, made with the world screen; its
// downloads are joined before it goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HUDDialog.h"

class CHUDButton;
class CHUDImage;
class CHUDLabel;
class CHUDTimerLabel;
class IMessageReader;

class DlgVerifyPic;
inline DlgVerifyPic* g_pDlgVerifyPic = nullptr;

class DlgVerifyPic : public CHUDDialog {
public:
    using DrawsNothingWhileHiddenClass = DlgVerifyPic;
    // The kind of the require and result notifications this window takes.
    static constexpr uint32_t kKindPicture = 1;
    // A failed question is asked again while the retries are at most this.
    static constexpr int32_t kMaxRetryIndex = 5;
    // The property of a picture that shows an answer: the answer text.
    static constexpr const char* kAnswerProperty = "exstbw";

    struct Controls {
        CHUDImage* m_pImg = nullptr;
        CHUDImage* m_pImg1 = nullptr;
        CHUDImage* m_pImg2 = nullptr;
        CHUDLabel* m_pLblHint = nullptr;
        CHUDLabel* m_pLblError = nullptr;
        CHUDWindow* m_pBnk = nullptr;
        CHUDTimerLabel* m_pLblTimer = nullptr;
        CHUDButton* m_pBtnRefresh = nullptr;
    };

    // What the question reply holds.
    struct Question {
        std::string text;
        std::vector<std::string> answers;
    };

    // Shared with the download threads.
    struct SharedState;

    DlgVerifyPic();
    ~DlgVerifyPic() override;

    int Render(CHUDRenderMessage* message) override;
    int OnInitDialog() override;
    // Only disables the refresh button.
    void OnShow() override;

    // A new rotation, a random place on the screen and, unless one runs, the
    // question's download for the verification id.
    void RequestQuestion(uint32_t verifyId);
    // Takes what the ended downloads delivered: the question starts the
    // answers' pictures (or is asked again), the pictures go onto the
    // window. The per-frame step.
    void CollectDownloads();
    // Every answer whose picture has not come and is not being fetched is
    // fetched again.
    void RefreshPictures();
    // Places the pictures that show an answer on the circle.
    void ArrangePictures();
    // No picture shows an answer.
    void ClearPictures();
    // Waits until no download runs (tests).
    void WaitForDownloads();
    bool IsQuestionRunning() const { return m_hQuestionThread != nullptr; }
    int32_t RunningPictureDownloads() const;

    const Controls& GetControls() const { return m_ui; }
    const std::vector<CHUDImage*>& GetPictures() const { return m_Pictures; }
    int32_t GetPictureSize() const { return m_nPictureSize; }
    int32_t GetRetryCount() const { return m_nRetries; }
    int32_t GetRotation() const { return m_nRotation; }
    uint32_t GetVerifyId() const { return m_nVerifyId; }

    // The reply's question and answers; false for an empty text, an XML
    // error, no "query" element or no "question" attribute.
    static bool ParseQuestion(const std::string& text, Question& question);
    // The addresses under the web base: "/imageCreate.php?c=%d" and
    // "/imageGet.php?c=%d&o=%s", the answer percent-encoded.
    static std::string MakeQuestionAddress(const char* base, uint32_t verifyId);
    static std::string MakeAnswerAddress(const char* base, uint32_t playerWord, const std::string& answer);

private:
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);
    void OnRequire(IMessageReader* reader);
    void OnResult(IMessageReader* reader);
    // The window's frames collect downloads, shown or not, while any runs.
    void NoteDownloads();
    void OnQuestionEnded(unsigned long exitCode);
    void CollectPictures();
    // The first picture without an answer, or a new one at a random place.
    CHUDImage* FreePicture();
    void OnPictureClicked(CHUDImage* picture);
    void JoinDownloads();

    Controls m_ui;
    std::vector<CHUDImage*> m_Pictures;
    int32_t m_nPictureSize = 0;
    void* m_hQuestionThread = nullptr;
    uint32_t m_nVerifyId = 0;
    int32_t m_nRetries = 0;
    int32_t m_nRotation = 0;
    std::unique_ptr<SharedState> m_pShared;
};
