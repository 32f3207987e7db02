// The system messenger and the built-in message table.
#include "SystemMessenger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>

#include "ClientNotify.h"
#include "DataTemplate.h"
#include "FrameUtil.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "kyvwin.h"

#include "PacketBuffer.h"
#include "SystemReportMessages.h"

namespace {

struct BuiltInEntry {
    int32_t code;
    const char* text;
};

const BuiltInEntry kBuiltInTable[] = {
#include "SystemMessageTable.inc"
};

const char kUnknownText[] = "Unknown error message";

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
    if (GetSystemMessageSink() == g_pSystemMessenger)
        SetSystemMessageSink(nullptr);
    delete g_pSystemMessenger;
    g_pSystemMessenger = nullptr;
}

CSystemMessenger::CSystemMessenger()
{
    m_Entries.reserve(std::size(kBuiltInTable));
    for (const BuiltInEntry& entry : kBuiltInTable)
        AddOrReplace(entry.code, entry.text);
    LoadReplacement();
}

CSystemMessenger::~CSystemMessenger() = default;

void CSystemMessenger::ShowSystemText(const char* text)
{
    if (!text)
        return;
    std::string cut(text, strnlen(text, kMaxText));
    SendBottomPrompt(cut.c_str(), 10000, -1);
}

void CSystemMessenger::AddOrReplace(int32_t code, std::string text)
{
    auto it = m_FirstEntry.find(code);
    if (it != m_FirstEntry.end()) {
        m_Entries[it->second].second = std::move(text);
        return;
    }
    m_FirstEntry.emplace(code, m_Entries.size());
    m_Entries.emplace_back(code, std::move(text));
}

// An installation's own table replaces the texts it names and adds the codes
// the built-in one lacks; lines that are not "code<tab>text" are skipped.
void CSystemMessenger::LoadReplacement()
{
    FILE* file = KyvOpenFile(kTableFile, "rb");
    if (!file)
        return;
    auto take = [this](std::string& text) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        const size_t tab = text.find('\t');
        if (tab == std::string::npos || tab == 0 || text[0] == '#')
            return;
        char* end = nullptr;
        const long long code = std::strtoll(text.c_str(), &end, 10);
        if (end != text.c_str() + tab || code < INT32_MIN || code > INT32_MAX)
            return;
        AddOrReplace(int32_t(code), text.substr(tab + 1));
    };
    std::string line;
    char chunk[1024];
    while (std::fgets(chunk, sizeof(chunk), file)) {
        line += chunk;
        if (line.back() == '\n') {
            line.pop_back();
            take(line);
            line.clear();
        }
    }
    if (!line.empty())
        take(line);
    std::fclose(file);
}

const std::string* CSystemMessenger::FindBuiltInText(int32_t code) const
{
    auto it = m_FirstEntry.find(code);
    return it == m_FirstEntry.end() ? nullptr : &m_Entries[it->second].second;
}

CSystemMessenger::Lookup CSystemMessenger::LookUp(uint32_t code) const
{
    Lookup lookup;
    if (g_pDataTemplate) {
        if (const Error* record = g_pDataTemplate->GetErrorTemplate(code)) {
            // The record's text field need not be terminated.
            lookup.text.assign(record->szChinese, strnlen(record->szChinese, sizeof(record->szChinese)));
            lookup.bulletin = true;
            lookup.color = uint32_t(record->iColor);
            lookup.sound = uint32_t(record->iSound);
            lookup.point = uint32_t(record->iPoint);
            return lookup;
        }
    }
    const std::string* text = FindBuiltInText(int32_t(code));
    lookup.text = text ? *text : kUnknownText;
    return lookup;
}

void CSystemMessenger::ShowSystemMessageV(uint32_t code, const KyvFormatArg* args, size_t count)
{
    Lookup lookup = LookUp(code);
    if (!lookup.bulletin)
        AnsiToUtf8InPlace(lookup.text);
    if (lookup.text.empty())
        return;
    char text[kMaxText + 1];
    KyvFormatToBufferA(text, sizeof(text), lookup.text.c_str(), args, count);
    Send(lookup, text);
}

void CSystemMessenger::ShowSystemErrorMessage(const SystemErrorParams& message)
{
    Lookup lookup = LookUp(message.nMessageId);
    if (lookup.text.empty())
        return;
    // Plain replacement, never a format: the values come from the server.
    std::string text = lookup.text;
    for (const std::string& value : message.strParam)
        if (!value.empty())
            ReplaceFirstText(text, "%s", value.c_str());
    for (int32_t value : message.nIntParam)
        if (value > 0)
            ReplaceFirstInt(text, "%d", value);
    for (float value : message.fParam)
        if (value > 0.0f)
            ReplaceFirstFloat(text, "%d", value);
    if (text.size() > kMaxText)
        text.resize(kMaxText);
    Send(lookup, text);
}

void CSystemMessenger::ShowSystemErrorMessage(const SystemErrorMessage& message)
{
    SystemErrorParams params;
    params.nMessageId = message.nMessageId;
    params.strParam[0] = message.strParam1;
    params.strParam[1] = message.strParam2;
    params.strParam[2] = message.strParam3;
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
