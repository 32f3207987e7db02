// The system messenger: the shared module's delivery of system messages.
#include "SystemMessenger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>

#include "ClientNotify.h"
#include "DataTemplate.h"
#include "FrameUtil.h"
#include "InlMsg.h"
#include "KyvNarrowText.h"
#include "KyvText.h"
#include "kyvwin.h"

#include "PacketBuffer.h"
#include "SystemReportMessages.h"

namespace {

// Turns message codes, raw texts and server error messages into client notifications. One
// instance, made on first use, also installs itself as the system message sink. Codes are resolved
// through m_Table and the result passes through Send, where the lookup's bulletin flag picks a
// bulletin or a bottom prompt; raw text goes straight to the prompt. An empty lookup text sends
// nothing.
CSystemMessenger* g_pSystemMessenger = nullptr;

} // namespace

CSystemMessenger* CSystemMessenger::GetInstance()
{
    if (!g_pSystemMessenger) {
        g_pSystemMessenger = new CSystemMessenger();
        SetSystemMessageSink(g_pSystemMessenger);
    }
    return g_pSystemMessenger;
}

void CSystemMessenger::DeleteInstance()
{
    // Uninstalls the sink before the delete, so it never points at a freed object; a different
    // sink installed meanwhile stays in place.
    if (GetSystemMessageSink() == g_pSystemMessenger)
        SetSystemMessageSink(nullptr);
    delete g_pSystemMessenger;
    g_pSystemMessenger = nullptr;
}

void CSystemMessenger::ShowSystemText(const char* text)
{
    if (!text)
        return;
    // strnlen stops at kMaxText, so a longer text is never scanned to its end.
    std::string cut(text, strnlen(text, kMaxText));
    SendBottomPrompt(cut.c_str(), 10000, -1);
}

void CSystemMessenger::ShowSystemMessageV(uint32_t code, const KyvFormatArg* args, size_t count)
{
    const Lookup lookup = m_Table.Format(code, args, count);
    if (!lookup.text.empty())
        Send(lookup, lookup.text);
}

void CSystemMessenger::ShowSystemErrorMessage(const SystemErrorParams& message)
{
    const Lookup lookup = m_Table.LookUp(message.nMessageId);
    if (lookup.text.empty())
        return;
    // A built-in text goes to the client in UTF-8, as every shown text does;
    // a data-table text is shown as it stands. Plain replacement, never a
    // format: the values come from the server.
    std::string text = lookup.text;
    if (!lookup.bulletin)
        AnsiToUtf8(text);
    // An empty value is skipped without using up a placeholder: with "", "Bo", "" the first "%s"
    // becomes Bo.
    for (const std::string& value : message.strParam)
        if (!value.empty())
            ReplaceFirstText(text, "%s", value.c_str());
    // Zero and negative values count as absent: 5, 0, 7 turn "%d of %d" into "5 of 7".
    for (int32_t value : message.nIntParam)
        if (value > 0)
            ReplaceFirstInt(text, "%d", value);
    // Floats use "%d" too, so they fill only the placeholders the integers left; this loop must
    // stay second.
    for (float value : message.fParam)
        if (value > 0.0f)
            ReplaceFirstFloat(text, "%d", value);
    // A plain byte cut could split a multi-byte character, so the UTF-8 text gets its length from
    // Utf8FitLength.
    if (text.size() > kMaxText)
        text.resize(lookup.bulletin ? kMaxText : Utf8FitLength(text.data(), text.size(), kMaxText));
    Send(lookup, text);
}

void CSystemMessenger::ShowSystemErrorMessage(const SystemErrorMessage& message)
{
    SystemErrorParams params;
    params.nMessageId = message.nMessageId;
    params.strParam[0] = message.strParam1;
    params.strParam[1] = message.strParam2;
    params.strParam[2] = message.strParam3;
    // A value that turns negative in this cast is later skipped as absent.
    params.nIntParam[0] = int32_t(message.nIntParam1);
    params.nIntParam[1] = int32_t(message.nIntParam2);
    params.nIntParam[2] = int32_t(message.nIntParam3);
    params.fParam[0] = message.fParam1;
    params.fParam[1] = message.fParam2;
    params.fParam[2] = message.fParam3;
    ShowSystemErrorMessage(params);
}

void CSystemMessenger::OnSystemErrorPacket(CPacketBuffer* packet)
{
    SystemErrorMessage message(packet); // adopts the buffer
    if (message.IsValid())
        ShowSystemErrorMessage(message);
}

int CSystemMessenger::OnPacket(uint32_t eventId, CPacketBuffer* packet)
{
    // Any other event returns before the packet is touched, so the buffer stays with the caller.
    if (eventId != INLMSG_GS2C_SYSTEM_ERRORMESSAGE)
        return 0;
    OnSystemErrorPacket(packet);
    return 1;
}

void CSystemMessenger::Send(const Lookup& lookup, const std::string& text)
{
    if (lookup.bulletin)
        SendBulletin(text, lookup.color, lookup.sound, lookup.point);
    else
        SendBottomPrompt(text.c_str(), 10000, -1);
}

void CSystemMessenger::SendBulletin(const std::string& text, uint32_t color, uint32_t sound, uint32_t point)
{
    CClientNotify(INLMSG_SYSTEM_BULLETIN_NOTIFY).U32(color).U32(sound).U32(point).Text(text.c_str()).Send();
}

void CSystemMessenger::SendBottomPrompt(const char* text, int32_t a, int32_t b)
{
    if (!text)
        return;
    CClientNotify(INLMSG_GS2C_BOTTOM_PROMPT).TextHandle(text).U32(uint32_t(a)).U32(uint32_t(b)).Send(0);
}
