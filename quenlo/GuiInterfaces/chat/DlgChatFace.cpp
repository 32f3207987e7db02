/*
 * Shows a face table page by page on a fixed set of buttons and reports the one clicked.
 * OnInitDialog finds the controls and works out the page count; the page buttons move m_Page and
 * call FillPage, which keeps m_FaceIds in step with the buttons. OnFaceClick turns the sender's id
 * into an index into that array, closes the pop-ups and passes the face to the native handler,
 * then to the script handler.
 */
#include "DlgChatFace.h"

#include <cstring>

#include "DataTemplate.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "KyvText.h"
#include "SpecPointers.h"

namespace {

constexpr int32_t kEventClick = 107;

// Copes with a field that fills its whole array and has no terminating zero.
template <size_t N>
std::string Field(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

} // namespace

int DlgChatFace::OnInitDialog()
{
    for (int32_t i = 0; i < kFacesPerPage; ++i) {
        m_pBtnFaces[i] = dynamic_cast<CHUDButton*>(GetChildByID(kFirstButtonId + i));
        if (!m_pBtnFaces[i])
            return 0;
        m_FaceIds[i] = 0;
        m_pBtnFaces[i]->AddEventHandler(this, kEventClick, &DlgChatFace::OnFaceClick);
    }
    m_pBtnPageUp = dynamic_cast<CHUDButton*>(GetChildByName("DlgChat_Face_BtnPageUp"));
    m_pBtnPageDown = dynamic_cast<CHUDButton*>(GetChildByName("DlgChat_Face_BtnPageDown"));
    m_pLblPage = dynamic_cast<CHUDLabel*>(GetChildByName("DlgChat_Face_LblPage"));
    if (!m_pBtnPageUp || !m_pBtnPageDown || !m_pLblPage)
        return 0;
    m_pBtnPageUp->AddEventHandler(this, kEventClick, &DlgChatFace::OnPageUp);
    m_pBtnPageDown->AddEventHandler(this, kEventClick, &DlgChatFace::OnPageDown);
    m_FaceCount = g_pDataTemplate ? g_pDataTemplate->GetChatFaceCount() : 0;
    if (m_FaceCount < 0)
        m_FaceCount = 0;
    // Rounds up: 61 faces give (61 + 29) / 30 = 3 pages, and 0 faces give 0. The count stays 0
    // until all controls are found, which keeps FillPage off null buttons.
    m_PageCount = (m_FaceCount + kFacesPerPage - 1) / kFacesPerPage;
    m_Page = 0;
    FillPage(0);
    return 1;
}

// Leaves m_Page and the page label alone; the caller looks after those.
void DlgChatFace::FillPage(int32_t page)
{
    if (page < 0 || page >= m_PageCount)
        return;
    // The table's cursor moves before it reads.
    int32_t cursor = page * kFacesPerPage - 1;
    // Page 1 starts with the cursor at 29, so its first read is at 30.
    for (int32_t i = 0; i < kFacesPerPage; ++i) {
        CHUDButton* button = m_pBtnFaces[i];
        const ChatFaceTemplate* face = g_pDataTemplate ? g_pDataTemplate->GetNextChatFace(&cursor) : nullptr;
        if (face) {
            button->SetSprite(Field(face->szPath).c_str());
            button->SetSpriteLoop(true);
            button->ShowSprite(true);
            button->Show(true);
            std::u16string tips;
            MultiByteToWide(Field(face->szTips).c_str(), tips, true);
            button->SetTipsText(tips, true);
            m_FaceIds[i] = face->nFaceID;
        } else {
            button->ShowSprite(false);
            button->SetTips(nullptr, false);
            // Id 0 marks an empty slot, whose clicks OnFaceClick ignores.
            m_FaceIds[i] = 0;
        }
    }
}

void DlgChatFace::ShowPageNumber()
{
    std::string number = std::to_string(m_Page + 1);
    m_pLblPage->SetCaption(std::u16string(number.begin(), number.end()));
}

void DlgChatFace::OnPageUp(CHUDMessage*)
{
    if (m_PageCount <= 0)
        return;
    // Wraps round: up from page 0 of 3 leads to page 2.
    m_Page = m_Page <= 0 ? m_PageCount - 1 : m_Page - 1;
    FillPage(m_Page);
    ShowPageNumber();
}

void DlgChatFace::OnPageDown(CHUDMessage*)
{
    if (m_PageCount <= 0)
        return;
    m_Page = m_Page >= m_PageCount - 1 ? 0 : m_Page + 1;
    FillPage(m_Page);
    ShowPageNumber();
}

void DlgChatFace::OnFaceClick(CHUDMessage* message)
{
    const int32_t index = message ? message->GetSenderID() - kFirstButtonId : -1;
    if (index < 0 || index >= kFacesPerPage || m_FaceIds[index] == 0)
        return;
    if (CHUDScreen* screen = GetWindowManager()->GetActiveScreen())
        screen->ClosePopups();
    // Local copies, so a handler that changes the panel cannot alter what is still to be sent.
    const int32_t face = m_FaceIds[index];
    const std::string owner = m_Owner;
    auto* handler = GetEventHandler(kEventFacePicked);
    if (handler && handler->HasNative()) {
        CHUDStringMessage picked(kEventFacePicked, m_ID);
        picked.m_Value = face;
        picked.m_Text = owner;
        auto method = handler->method;
        method(&picked);
        m_Owner.clear();
    }
    // Fetched again, since the native call may have changed the handlers.
    handler = GetEventHandler(kEventFacePicked);
    if (handler && handler->HasScript()) {
        CHUDStringMessage picked(kEventFacePicked, m_ID);
        picked.m_Value = face;
        handler->scriptOwner->CallScriptHandler(handler->scriptFunction, &picked);
    }
}

void DlgChatFace::OnRButtonDown(CHUDMouseMessage* message)
{
    CHUDDialog::OnRButtonDown(message);
    if (CHUDScreen* screen = GetWindowManager()->GetActiveScreen())
        screen->ClosePopups();
}

bool DlgChatFace::PopUpAbove(CHUDWindow* button)
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    if (!screen || !button)
        return false;
    const HUD_POSITION at = button->GetScreenPos();
    // The panel's lower edge meets the button's top: a button at y 700 and a panel 250 high give y
    // 450.
    SetPos(HUD_POSITION(at.x, at.y - GetSize().height));
    screen->PushPopup(this, button, true);
    Show(true);
    return true;
}
