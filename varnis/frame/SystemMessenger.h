// The texts the player sees by message code: looked up (SystemMessageTable.h)
// in the data tables' error records (a system bulletin with the record's
// colour, sound and place) or in the built-in table (a bottom prompt), filled
// in and sent to the client module as an engine notification.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "KyvFormat.h"
#include "SystemMessageSink.h"
#include "SystemMessageTable.h"

class CPacketBuffer;
class SystemErrorMessage;

// What a server's SystemErrorMessage carries for its text.
struct SystemErrorParams {
    uint32_t nMessageId = 0;
    std::string strParam[3];
    int32_t nIntParam[3] = {0, 0, 0};
    float fParam[3] = {0.0f, 0.0f, 0.0f};
};

// Installed as the module's system message sink while it exists, for the
// code below the server shell.
class CSystemMessenger final : public ISystemMessageSink {
public:
    static constexpr size_t kMaxText = CSystemMessageTable::kMaxText;
    static constexpr const char* kTableFile = CSystemMessageTable::kTableFile;

    static CSystemMessenger* GetInstance();
    static void DeleteInstance();

    // The code's text formatted with the arguments (the formatter checks every
    // conversion against them: a text from a table is never trusted).
    template <typename... Args>
    void ShowSystemMessage(uint32_t code, const Args&... args)
    {
        const KyvFormatArg packed[] = {KyvFormatArg::Make(args)..., KyvFormatArg::Make(0)};
        ShowSystemMessageV(code, packed, sizeof...(Args));
    }
    template <typename... Args>
    void ShowPrompt(const char* format, const Args&... args)
    {
        char text[kMaxText + 1];
        FormatToBufferA(text, sizeof(text), format ? format : "", args...);
        SendBottomPrompt(text, 10000, -1);
    }
    // A null text sends nothing.
    void SendBottomPrompt(const char* text, int32_t a, int32_t b);
    void ShowSystemErrorMessage(const SystemErrorParams& message);
    void ShowSystemErrorMessage(const SystemErrorMessage& message) override;
    // Takes the received buffer over.
    void OnSystemErrorPacket(CPacketBuffer* packet);
    // INLMSG_GS2C_SYSTEM_ERRORMESSAGE goes to OnSystemErrorPacket (which
    // takes the buffer; answers 1); other events are ignored (0).
    int OnPacket(uint32_t eventId, CPacketBuffer* packet);

    // The built-in table, in table order (texts in the machine's code page),
    // with an installation's replacements applied.
    const std::vector<std::pair<int32_t, std::string>>& GetTable() const { return m_Table.GetTable(); }
    // The table's text of a code; null when the table has none.
    const std::string* FindBuiltInText(int32_t code) const { return m_Table.FindBuiltInText(code); }

    void ShowSystemMessageV(uint32_t code, const KyvFormatArg* args, size_t count) override;
    // The text as the bottom prompt, cut to kMaxText bytes.
    void ShowSystemText(const char* text) override;

private:
    CSystemMessenger() = default;

    using Lookup = CSystemMessageTable::Lookup;
    void Send(const Lookup& lookup, const std::string& text);
    void SendBulletin(const std::string& text, uint32_t color, uint32_t sound, uint32_t point);

    CSystemMessageTable m_Table;
};
