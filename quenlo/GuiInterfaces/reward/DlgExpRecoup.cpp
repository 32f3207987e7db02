/*
 * Shows the recoup offer the server sends and passes the player's claim back. The constructor
 * subscribes to three events before the controls are bound in OnInitDialog, and OnGameEvent then
 * drives the window: the offer fills the labels and opens it, the result or a logout hides it. A
 * click on the button only sends the request, so the window waits for the server's answer.
 */
#include "DlgExpRecoup.h"

#include "CharSelRecords.h"
#include "Datalayer.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "ShellMessages.h"
#include "SystemMessage.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kExpRecoupEventClick = 107;
constexpr int32_t kExpRecoupDurationFlags = 10;
constexpr uint32_t kExpRecoupMessageFailed = 18813;

const uint32_t kExpRecoupEvents[] = {INLMSG_EXP_RECOUP, INLMSG_REQ_EXP_RESULT, INLMSG_S2C_PLAYER_LOGOUT};

uint32_t ExpRecoupRead32(IMessageReader* reader)
{
    // Sizes are in bits. With fewer than 32 left the reader is not advanced and 0 is returned, as
    // for a null reader.
    return reader && reader->Size() - reader->Tell() >= 32 ? reader->ReadBits(32) : 0;
}

template <typename T>
bool ExpRecoupBind(CHUDDialog* dialog, T*& slot, const char* name, const char* member, int line)
{
    // A missing child and one of another type both end up null here, and both are logged as a
    // failed bind.
    slot = dynamic_cast<T*>(dialog->GetChildByName(name));
    if (!slot)
        LogLoadControlFailed(member, "DlgExpRecoup", line);
    return slot != nullptr;
}

} // namespace

DlgExpRecoup::DlgExpRecoup() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kExpRecoupEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgExpRecoup::OnGameEvent));
}

DlgExpRecoup::~DlgExpRecoup()
{
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kExpRecoupEvents)
            events->Unregister(eventId, this);
}

int DlgExpRecoup::OnInitDialog()
{
    if (!ExpRecoupBind(this, m_ui.m_pBtnRequest, "DlgExpRecoup_Btn", "m_ui.m_pBtnRequest", __LINE__) ||
        !ExpRecoupBind(this, m_ui.m_pLblTime, "DlgExpRecoup_LblTime", "m_ui.m_pLblTime", __LINE__) ||
        !ExpRecoupBind(this, m_ui.m_pLblExpGain, "DlgExpRecoup_LblExp1", "m_ui.m_pLblExpGain", __LINE__) ||
        !ExpRecoupBind(this, m_ui.m_pLblExpRecoup, "DlgExpRecoup_LblExp2", "m_ui.m_pLblExpRecoup", __LINE__))
        return 0;
    m_ui.m_pBtnRequest->AddEventHandler(this, kExpRecoupEventClick,
                                        [](CHUDMessage*) { CShellRequest(INLMSG_REQ_EXP_RECOUP).ToServer(0); });
    return 1;
}

uint32_t DlgExpRecoup::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_EXP_RECOUP: {
        const uint32_t seconds = ExpRecoupRead32(reader);
        const int32_t gain = int32_t(ExpRecoupRead32(reader));
        const int32_t recoup = int32_t(ExpRecoupRead32(reader));
        // The offer can arrive before OnInitDialog has run, as the events are registered in the
        // constructor; it is then dropped.
        if (!m_ui.m_pLblTime)
            return 1;
        std::u16string duration, text;
        FormatDurationByFlags(duration, int64_t(uint64_t(seconds)), kExpRecoupDurationFlags);
        FormatW(text, GetHUDString("IDS_EXP_RECOUP_OFFLINE_TIME_FMT").c_str(), duration);
        m_ui.m_pLblTime->SetCaption(text);
        FormatW(text, GetHUDString("IDS_EXP_RECOUP_GAIN_FMT").c_str(), gain);
        m_ui.m_pLblExpGain->SetCaption(text);
        FormatW(text, GetHUDString("IDS_EXP_RECOUP_EXP_FMT").c_str(), recoup);
        m_ui.m_pLblExpRecoup->SetCaption(text);
        Show(true);
        return 1;
    }
    case INLMSG_REQ_EXP_RESULT: {
        const uint32_t result = ExpRecoupRead32(reader);
        if (result == 2)
            CSystemMessage::GetInstance()->ShowById(kExpRecoupMessageFailed);
        // Results 0 and 2 close the window, 2 after a message; any other result leaves it open. A
        // message too short to hold a result reads as 0 and closes it too.
        if (result == 0 || result == 2)
            Show(false);
        return 1;
    }
    case INLMSG_S2C_PLAYER_LOGOUT:
        Show(false);
        return 1;
    default:
        return 0;
    }
}
