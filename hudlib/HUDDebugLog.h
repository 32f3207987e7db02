// "HudDebugMsg.log" in the game folder: emptied when the first log is made,
// one entry appended per debug message, each entry on disk at once.
#pragma once

class CHUDDebugLog {
public:
    CHUDDebugLog();
    ~CHUDDebugLog();
    CHUDDebugLog(const CHUDDebugLog&) = delete;
    CHUDDebugLog& operator=(const CHUDDebugLog&) = delete;

    // Appends the text unchanged and a newline; 0 (the close's answer), or
    // 0 with nothing written when the file cannot be opened.
    int Write(const char* text);

    static constexpr const char* kFileName = "HudDebugMsg.log";
};
