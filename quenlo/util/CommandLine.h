// The client's copy of the process command line, split by the C run-time's
// rules, with "-cmdfile <file>" replaced by the file's content. The line may
// carry a sign-on token: it is never logged.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class CCommandLine {
public:
    CCommandLine() = default;
    // The texts are wiped before they go, as they are when replaced.
    ~CCommandLine();
    CCommandLine(const CCommandLine&) = delete;
    CCommandLine& operator=(const CCommandLine&) = delete;
    static CCommandLine& GetInstance();

    // Replaces the list by copies of the count texts (empty for a count of 0
    // or less, or no array); the texts replaced are wiped.
    void Set(int count, const char* const* args);
    // The argument after the first one equal to text (without regard to
    // case), "" when that is the last one; null when there is none.
    const char* GetOptionValue(const char* text) const;
    // GetOptionValue of "-" followed by the name.
    const char* GetOption(const char* name) const;

    int GetCount() const { return m_nCount; }
    const char* GetArgument(int index) const
    {
        return index >= 0 && index < m_nCount ? m_args[static_cast<size_t>(index)] : nullptr;
    }

private:
    void WipeText();

    int m_nCount = 0;
    std::vector<const char*> m_args;
    std::unique_ptr<char[]> m_pText;
    size_t m_nTextSize = 0;
};

// Splits one argument at position (moved behind it) into out, writing at most
// capacity - 1 characters and a terminator; answers the argument's full length.
size_t ParseArgument(const char* text, size_t& position, char* out, size_t capacity);
// Steps over white space; whether a character follows.
bool SkipSpace(const char* text, size_t& position);
// Parses a whole command line into CCommandLine. False, leaving the stored
// list as it was, when a command file cannot be read or includes itself.
bool ParseCommandLine(const char* text);
