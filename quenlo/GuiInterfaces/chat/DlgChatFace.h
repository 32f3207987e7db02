// The emoticon picker: the faces of the face table, 30 a page, as animated
// sprites with tooltips. The chat input and the private chat windows pop it
// up over their face buttons; a click hands the face id, with the name of
// the private chat that opened it (empty for the chat input), to the chat
// manager as event 1005. The chat manager owns it off the screen.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDMessage;

class DlgChatFace : public CHUDDialog {
public:
    static constexpr int32_t kFacesPerPage = 30;
    static constexpr int32_t kFirstButtonId = 30001;
    static constexpr int32_t kEventFacePicked = 1005;

    DlgChatFace() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
    int OnInitDialog() override;
    void OnRButtonDown(CHUDMouseMessage* message) override;

    // Opens the panel as a pop-up of the active screen, just above the
    // button; false (nothing opened) without a screen or button.
    bool PopUpAbove(CHUDWindow* button);
    void SetOwner(const char* name) { m_Owner = name ? name : ""; }
    const std::string& GetOwner() const { return m_Owner; }
    void FillPage(int32_t page);

    int32_t GetFaceCount() const { return m_FaceCount; }
    int32_t GetPageCount() const { return m_PageCount; }
    int32_t GetPage() const { return m_Page; }
    CHUDButton* GetFaceButton(int32_t index) const { return m_pBtnFaces[index]; }
    int32_t GetButtonFace(int32_t index) const { return m_FaceIds[index]; }
    CHUDLabel* GetPageLabel() const { return m_pLblPage; }

private:
    void OnFaceClick(CHUDMessage* message);
    void OnPageUp(CHUDMessage* message);
    void OnPageDown(CHUDMessage* message);
    void ShowPageNumber();

    CHUDButton* m_pBtnFaces[kFacesPerPage] = {};
    int32_t m_FaceIds[kFacesPerPage] = {};
    CHUDButton* m_pBtnPageUp = nullptr;
    CHUDButton* m_pBtnPageDown = nullptr;
    CHUDLabel* m_pLblPage = nullptr;
    int32_t m_FaceCount = 0;
    int32_t m_PageCount = 0;
    int32_t m_Page = 0;
    std::string m_Owner;
};
