// The client's system messages.
#include "SystemMessage.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "DataTemplate.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "ShellMessages.h"
#include "SystemMessageTable.h"
#include "kyvwin.h"

namespace {

CSystemMessage* g_pSystemMessage = nullptr;

constexpr int32_t kPromptType = 10000;
constexpr int32_t kDefaultColour = -1;

// A text field of a record, which need not be terminated.
std::string FieldText(const char* field, size_t size)
{
    // The length is bounded by the field's size, so a field filled to its last byte is not read
    // past its end.
    return std::string(field, strnlen(field, size));
}

// Copies at most size - 1 bytes and terminates.
void CopyField(char* field, size_t size, const std::string& text)
{
    // The size must be at least 1, because size - 1 would wrap at 0. A field of 64 bytes takes 63
    // of text and the terminator.
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

} // namespace

CSystemMessage* CSystemMessage::GetInstance()
{
    if (!g_pSystemMessage)
        g_pSystemMessage = new CSystemMessage();
    return g_pSystemMessage;
}

void CSystemMessage::DeleteInstance()
{
    delete g_pSystemMessage;
    // Cleared so that a later GetInstance builds a new presenter instead of returning the freed
    // one.
    g_pSystemMessage = nullptr;
}

// Defined here, where the table's full type is included: the header only declares it, and the
// unique_ptr needs the full type to delete it.
CSystemMessage::CSystemMessage() = default;
CSystemMessage::~CSystemMessage() = default;

const CSystemMessageTable& CSystemMessage::GetTable()
{
    if (!m_pTable)
        m_pTable = std::make_unique<CSystemMessageTable>();
    return *m_pTable;
}

// The table does both the lookup and the formatting; its bulletin flag then chooses the route, a
// bulletin notification or the bottom prompt of SendText.
void CSystemMessage::ShowByIdV(uint32_t id, const KyvFormatArg* args, size_t count)
{
    const CSystemMessageTable::Lookup lookup = GetTable().Format(id, args, count);
    if (lookup.text.empty())
        return;
    if (!lookup.bulletin) {
        SendText(lookup.text.c_str(), kPromptType, kDefaultColour);
        return;
    }
    // The order of these calls is the order of the message's fields, so whoever reads the
    // notification must take colour, sound, place and text in turn.
    CShellNotify(INLMSG_SYSTEM_BULLETIN_NOTIFY)
        .U32(lookup.color)
        .U32(lookup.sound)
        .U32(lookup.point)
        .Text(lookup.text.c_str())
        .ToSelf(0);
}

void CSystemMessage::ShowTextV(const char* format, const KyvFormatArg* args, size_t count)
{
    // Sized for the longest table text plus its terminator; the buffer's size is passed on as the
    // limit for the formatted text.
    char text[CSystemMessageTable::kMaxText + 1] = {};
    KyvFormatToBufferA(text, sizeof(text), format ? format : "", args, count);
    SendText(text, kPromptType, kDefaultColour);
}

void CSystemMessage::ShowStringTableText(const char* key)
{
    std::string text;
    WideToMultiByte(GetHUDString(key).c_str(), text, false);
    SendText(text.c_str(), kPromptType, kDefaultColour);
}

void CSystemMessage::SendText(const char* text, int32_t type, int32_t colour)
{
    if (!text)
        return;
    // The casts keep the bits of negative values: the default colour -1 travels as 0xFFFFFFFF and
    // turns back into -1 when read as signed.
    CShellNotify(INLMSG_GS2C_BOTTOM_PROMPT).TextHandle(text).U32(uint32_t(type)).U32(uint32_t(colour)).ToSelf(0);
}

// Collects one error record per entry of the table, then writes them all as XML elements. The file
// is opened only once the list is complete.
bool CSystemMessage::ExportXml(const char* fileName)
{
    if (!fileName || !*fileName || !g_pDataTemplate)
        return false;
    std::vector<Error> records;
    for (const auto& [code, text] : GetTable().GetTable()) {
        // A code the data tables know is exported with their whole record, not with the text of
        // the built-in entry.
        if (const Error* known = g_pDataTemplate->GetErrorTemplate(uint32_t(code))) {
            records.push_back(*known);
            continue;
        }
        Error record;
        // Fields not set below, such as the English text and the colour, are thereby written as
        // empty text or 0.
        std::memset(&record, 0, sizeof(record));
        record.iID = uint32_t(code);
        std::string utf8 = text;
        // Converted before the copy, so that the field's limit applies to the UTF-8 bytes, which
        // can outnumber the original ones.
        AnsiToUtf8(utf8);
        CopyField(record.szInfo, sizeof(record.szInfo), utf8);
        CopyField(record.szChinese, sizeof(record.szChinese), utf8);
        records.push_back(record);
    }

    FILE* file = KyvOpenFile(fileName, "a");
    if (!file)
        return false;
    auto line = [file](const std::string& text) {
        std::fputs(text.c_str(), file);
        std::fputc('\n', file);
    };
    // Texts are escaped: the file is read back as XML.
    auto element = [&line](const char* name, std::string value) {
        XmlEscape(value);
        line(std::string("<") + name + ">" + value + "</" + name + ">");
    };
    line("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    line("<LocalDatas xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">");
    line("<LocalData>");
    line("<g_Error>");
    for (const Error& record : records) {
        line("<entry>");
        element("iID", std::to_string(record.iID));
        element("szErrorCode", FieldText(record.szErrorCode, sizeof(record.szErrorCode)));
        element("szInfo", FieldText(record.szInfo, sizeof(record.szInfo)));
        element("szChinese", FieldText(record.szChinese, sizeof(record.szChinese)));
        element("szEnglish", FieldText(record.szEnglish, sizeof(record.szEnglish)));
        element("iPoint", std::to_string(record.iPoint));
        element("iColor", std::to_string(record.iColor));
        element("iSound", std::to_string(record.iSound));
        line("</entry>");
    }
    line("</g_Error>");
    line("</LocalData>");
    line("</LocalDatas>");
    // The error state must be read before fclose, after which the stream is invalid. In the
    // return, fclose stands first so that the file is closed even when a write failed; a failed
    // close also gives false.
    const bool written = std::ferror(file) == 0;
    return std::fclose(file) == 0 && written;
}
