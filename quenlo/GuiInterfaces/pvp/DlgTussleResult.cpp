/*
 * Shows how an arena match ended and takes the player out of it. On the result message OnEvent
 * first has ShowResult fill the rich label, then shows the dialog; OnShow adds the arena status
 * and starts the quit timer, and OnHide takes the status away. The request to quit goes out
 * through SendQuit, either from the button or from the timer. The exit notice and a logout just
 * hide the dialog.
 */
#include "DlgTussleResult.h"

#include <cstring>
#include <string>

#include "CharSelRecords.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "HUDButton.h"
#include "HUDGeometry.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "KyvTime.h"
#include "PlayerStatus.h"
#include "RichTextBuilder.h"
#include "ShellMessages.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kResultEventClick = 107;
// Serves both as the colour's key in ResultColour and as the style of the text in ShowResult.
constexpr int32_t kResultStyle = 10000;
constexpr int32_t kResultQuitSeconds = 10;
// One entry of the result list. The bound in ShowResult divides the reader's remaining size by it,
// so both are in bits.
constexpr uint32_t kResultEntryBits = 64;
const uint32_t kResultEvents[] = {INLMSG_TUSSLE_RESULT, INLMSG_TUSSLE_EXIT_NOTIFY, INLMSG_S2C_PLAYER_LOGOUT};

std::u16string ResultText(const char* key, int32_t value)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), value);
    return text;
}

// Opaque white when the HUD resources are not there.
uint32_t ResultColour()
{
    return GetHUDRes() ? GetHUDRes()->GetColor(kResultStyle) : 0xFFFFFFFFu;
}

} // namespace

DlgTussleResult::DlgTussleResult() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgTussleResult, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kResultEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgTussleResult::OnEvent));
}

DlgTussleResult::~DlgTussleResult()
{
    if (g_pDlgTussleResult == this)
        g_pDlgTussleResult = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kResultEvents)
            events->Unregister(eventId, this);
    // The list was given a bare pointer to the timer, so it must be taken out before the member
    // frees it.
    if (m_pQuitTimer)
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->Remove(m_pQuitTimer.get());
}

int DlgTussleResult::OnInitDialog()
{
    m_pRbl = dynamic_cast<CHUDRichLabel*>(FindChildByName("DlgTussle_Result_Rbl"));
    if (!m_pRbl) {
        LogLoadControlFailed("m_ui.m_pRblResult", "DlgTussleResult", __LINE__);
        return 0;
    }
    m_pBtn = dynamic_cast<CHUDButton*>(FindChildByName("DlgTussle_Result_Btn"));
    if (!m_pBtn) {
        // ShowResult tests this pointer, so a dialog without its button does not fill the label
        // either.
        m_pRbl = nullptr;
        LogLoadControlFailed("m_ui.m_pBtnLeave", "DlgTussleResult", __LINE__);
        return 0;
    }
    m_pBtn->AddEventHandler(this, kResultEventClick, [this](CHUDMessage*) {
        SendQuit();
        // Without this the timer would run on and send the quit request a second time.
        if (m_pQuitTimer)
            m_pQuitTimer->Stop();
        Show(false);
    });
    return 1;
}

void DlgTussleResult::OnShow()
{
    AddPlayerStatus(kArenaStatus);
    // The timer is made and put into the list on the first showing; later ones reuse it and just
    // start it again.
    if (!m_pQuitTimer) {
        m_pQuitTimer = std::make_unique<CTimer>(new TTimerCallback<DlgTussleResult>(this, &DlgTussleResult::OnQuitTimer),
                                                kQuitDelayMs);
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->FindOrAdd(m_pQuitTimer.get());
    }
    // The ten seconds count from now.
    m_pQuitTimer->Start(true);
}

void DlgTussleResult::OnHide()
{
    RemovePlayerStatus(kArenaStatus);
}

void DlgTussleResult::SendQuit()
{
    CShellRequest(INLMSG_QUIT_TUSSLE).ToServer();
}

void DlgTussleResult::OnQuitTimer(CTimer*)
{
    // The dialog is not hidden here. It stays up until the exit notice, a logout or a click on the
    // button.
    SendQuit();
}

void DlgTussleResult::ShowResult(IMessageReader* reader)
{
    if (!reader || !m_pRbl)
        return;
    const uint32_t outcome = reader->ReadBits(32);
    uint32_t count = reader->ReadBits(32);
    // The count is bounded by the entries the message still holds.
    const uint32_t left = reader->Size() > reader->Tell() ? reader->Size() - reader->Tell() : 0;
    if (count > left / kResultEntryBits)
        count = left / kResultEntryBits;
    // Indexed by the entry's kind: 0 experience, 1 glory, 2 level. A kind that is not sent stays
    // 0, and of two entries of one kind the later counts.
    int32_t changes[3] = {};
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = reader->ReadBits64(64);
        // The low byte is the kind and the upper 32 bits are the signed change; bits 8 to 31 are
        // ignored. 0xFFFFFFFB00000001 is kind 1 with a change of -5.
        const uint32_t kind = uint32_t(entry & 0xFF);
        if (kind < 3)
            changes[kind] = int32_t(uint32_t(entry >> 32));
    }
    const int32_t exp = changes[0], glory = changes[1], level = changes[2];
    // The texts for a loss take its size, so the sign is turned, in 64 bits because the lowest
    // 32-bit value has no positive counterpart there. No change at all reads as a gain of 0.
    const std::u16string expText = exp >= 0 ? ResultText("IDS_DLGTUSSLE_RESULT_EXP_UP", exp)
                                            : ResultText("IDS_DLGTUSSLE_RESULT_EXP_DOWN", Clamp32(-int64_t(exp)));
    // A loss of glory shows its size in the same text.
    const std::u16string gloryText =
        ResultText("IDS_DLGTUSSLE_RESULT_GLORY_UP", glory < 0 ? Clamp32(-int64_t(glory)) : glory);
    std::u16string resultLine;
    FormatW(resultLine, GetHUDString(outcome == 0 ? "IDS_DLGTUSSLE_RESULT_WIN" : "IDS_DLGTUSSLE_RESULT_LOST").c_str(),
            expText, gloryText);
    // Stays empty when the level did not change, and the paragraph is then left out below.
    std::u16string levelLine;
    if (level > 0)
        levelLine = ResultText("IDS_DLGTUSSLE_RESULT_LEVELUP", level);
    else if (level < 0)
        levelLine = ResultText("IDS_DLGTUSSLE_RESULT_LEVELDOWN", Clamp32(-int64_t(level)));

    const uint32_t colour = ResultColour();
    CRichTextBuilder builder;
    builder.AppendWideString(resultLine, colour, kResultStyle);
    // The result line becomes a complete document. The level line and the timer are taken as bare
    // paragraphs and collected in more, to be put inside it afterwards.
    std::string document = builder.TakeDocument();
    std::string more;
    if (!levelLine.empty()) {
        builder.AppendWideString(levelLine, colour, kResultStyle);
        more += builder.TakeParagraph();
    }
    std::string quitText;
    const std::u16string& quitDelay = GetHUDString("IDS_DLGTUSSLE_RESULT_QUITDELAY");
    KyvWideToUtf8(quitDelay.data(), quitDelay.size(), quitText);
    builder.AppendTimer(kResultQuitSeconds, colour, quitText.c_str(), "", kResultStyle, 0, 2);
    more += builder.TakeParagraph();
    const std::string closing = "</Content>";
    // The paragraphs must stand before the closing tag to belong to the content. The search runs
    // from the end to find the last one; if there is none they go at the end of the text.
    const size_t at = document.rfind(closing);
    document.insert(at == std::string::npos ? document.size() : at, more);
    // Takes away the text of an earlier match before the new one is added.
    m_pRbl->Clear();
    m_pRbl->AppendContent(document);
}

uint32_t DlgTussleResult::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    // The label is filled before the dialog appears. The other registered events, the exit notice
    // and the logout, both end in hiding it.
    if (eventId == INLMSG_TUSSLE_RESULT) {
        ShowResult(reader);
        Show(true);
    } else {
        Show(false);
    }
    return 1;
}
