// The short messages the client shows the player by number (results of
// server requests, refusals, hints): looked up in the data tables' error
// records and the built-in table (SystemMessageTable.h), filled in and sent
// to the client itself as a notification, so that the chat and prompt
// windows receive them through the Datalayer like any server notification.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "KyvFormat.h"

class CSystemMessageTable;

class CSystemMessage {
public:
    // The presenter; its table is built on first use and freed by
    // DeleteInstance (module unload).
    static CSystemMessage* GetInstance();
    static void DeleteInstance();

    // The message of the id, formatted with the arguments: a data-table
    // record arrives as INLMSG_SYSTEM_BULLETIN_NOTIFY with its colour, sound
    // and place, a built-in text as a bottom prompt. An empty text shows
    // nothing.
    template <typename... Args>
    void ShowById(uint32_t id, const Args&... args)
    {
        const KyvFormatArg packed[] = {KyvFormatArg::Make(args)..., KyvFormatArg::Make(0)};
        ShowByIdV(id, packed, sizeof...(Args));
    }
    void ShowByIdV(uint32_t id, const KyvFormatArg* args, size_t count);
    // A bottom prompt of the code's own format.
    template <typename... Args>
    void ShowText(const char* format, const Args&... args)
    {
        const KyvFormatArg packed[] = {KyvFormatArg::Make(args)..., KyvFormatArg::Make(0)};
        ShowTextV(format, packed, sizeof...(Args));
    }
    void ShowTextV(const char* format, const KyvFormatArg* args, size_t count);
    // The display text of the string-table key, unchanged (never a format).
    void ShowStringTableText(const char* key);
    // {7, INLMSG_GS2C_BOTTOM_PROMPT, text, type, colour}; a null text sends
    // nothing.
    void SendText(const char* text, int32_t type, int32_t colour);
    // Appends the table, as error records, to the XML file. False without a
    // name, without the data tables or when the file cannot be opened.
    bool ExportXml(const char* fileName);

    const CSystemMessageTable& GetTable();

private:
    CSystemMessage();
    ~CSystemMessage();

    std::unique_ptr<CSystemMessageTable> m_pTable;
};
