/*
 * Splits a raw command line into arguments and keeps the program's own copy of them.
 * ParseCommandLine works on a copy of the line: it puts a command file's text in place of
 * "-cmdfile" and its name, scans again from the start until a pass replaces nothing, then splits
 * the result into one block and hands that to CCommandLine::Set. SkipSpace and ParseArgument
 * advance a shared position through the text. The option lookups answer pointers into the
 * singleton's block, which hold until the next Set.
 */
#include "CommandLine.h"

#include "KyvFormat.h"
#include "KyvSystem.h"
#include "KyvNarrowText.h"
#include "KyvText.h"
#include "kyvwin.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

CCommandLine& CCommandLine::GetInstance()
{
    static CCommandLine instance;
    return instance;
}

CCommandLine::~CCommandLine()
{
    WipeText();
}

void CCommandLine::WipeText()
{
    WipeMemory(m_pText.get(), m_nTextSize);
    m_pText.reset();
    m_nTextSize = 0;
}

void CCommandLine::Set(int count, const char* const* args)
{
    // The old block goes before args is read, so args must not point into this object's own texts.
    WipeText();
    m_args.clear();
    m_nCount = 0;
    if (count <= 0 || !args)
        return;
    // One block holds the texts back to back with their terminators: "a" and "-u" take 2 + 3 = 5
    // bytes. A null entry counts as an empty text, 1 byte.
    size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += std::strlen(args[i] ? args[i] : "") + 1;
    m_pText.reset(new char[total]);
    m_nTextSize = total;
    char* p = m_pText.get();
    for (int i = 0; i < count; ++i) {
        const char* a = args[i] ? args[i] : "";
        size_t n = std::strlen(a) + 1;
        std::memcpy(p, a, n);
        m_args.push_back(p);
        p += n;
    }
    m_nCount = count;
}

const char* CCommandLine::GetOptionValue(const char* text) const
{
    if (!text || m_nCount <= 0)
        return nullptr;
    for (int i = 0; i < m_nCount; ++i) {
        // The argument behind a match is taken as it is, even if it looks like an option: in "-a
        // -b", the value of "-a" is "-b".
        if (CompareNoCase(m_args[static_cast<size_t>(i)], text) == 0)
            return i + 1 < m_nCount ? m_args[static_cast<size_t>(i) + 1] : "";
    }
    return nullptr;
}

const char* CCommandLine::GetOption(const char* name) const
{
    if (!name)
        return nullptr;
    // 257 bytes are the dash, at most 255 characters of the name and the terminator; a longer name
    // is cut.
    char option[257];
    FormatToBufferA(option, sizeof(option), "-%.255s", name);
    return GetOptionValue(option);
}

namespace {

// The cast matters: isspace is undefined for negative values, which a signed char gives for bytes
// above 127.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The whole room of a text that held the line, also past its end.
void WipeLineCopy(std::string& text)
{
    WipeMemory(text.data(), text.capacity());
    text.clear();
}

// Arguments are told apart on their first 260 characters while counting.
constexpr size_t kScratchSize = MAX_PATH + 1;

bool ReadCommandFile(const char* name, std::string& content)
{
    FILE* f = KyvOpenFile(name, "rb");
    if (!f) {
        char text[512];
        FormatToBufferA(text, sizeof(text), "Error opening the command file %s for reading", name);
        ShowSystemMessageBox(text, "Error");
        return false;
    }
    content.clear();
    // Unbuffered: the file may carry a sign-on token, and the stream's own
    // buffer would give a copy of it back unwiped.
    std::setvbuf(f, nullptr, _IONBF, 0);
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
        content.resize(static_cast<size_t>(size));
        // A short read cuts the string to the bytes that arrived, so no zero bytes from the first
        // resize stay in the line.
        content.resize(std::fread(content.data(), 1, content.size(), f));
    }
    std::fclose(f);
    return true;
}

// A stretch of the working text that came from a command file, with the
// chain of files it came through: a file met again inside its own chain
// would expand forever.
struct Expansion {
    // Offsets into the working text, end exclusive; they must be moved whenever text before or
    // inside the stretch is replaced.
    size_t begin;
    size_t end;
    std::vector<std::string> chain;
};

} // namespace

bool SkipSpace(const char* text, size_t& position)
{
    while (text[position] && IsSpace(text[position]))
        ++position;
    return text[position] != 0;
}

size_t ParseArgument(const char* text, size_t& position, char* out, size_t capacity)
{
    size_t length = 0;
    auto emit = [&](char c) {
        // The length counts on when the room is used up or out is null, so a call without a buffer
        // measures the argument.
        if (out && length + 1 < capacity)
            out[length] = c;
        ++length;
    };
    bool quoted = false;
    for (;;) {
        size_t slashes = 0;
        while (text[position] == '\\') {
            ++slashes;
            ++position;
        }
        if (text[position] == '"') {
            for (size_t i = 0; i < slashes / 2; ++i)
                emit('\\');
            if (slashes % 2 == 0) {
                quoted = !quoted;
                ++position;
                continue;
            }
        } else {
            for (size_t i = 0; i < slashes; ++i)
                emit('\\');
        }
        char c = text[position];
        // White space inside quotes belongs to the argument; the end of the text closes an open
        // quote too.
        if (c == 0 || (IsSpace(c) && !quoted))
            break;
        emit(c);
        ++position;
    }
    if (out && capacity > 0)
        out[length < capacity ? length : capacity - 1] = 0;
    return length;
}

bool ParseCommandLine(const char* text)
{
    std::string work = text ? text : "";
    std::vector<Expansion> expansions;
    int count = 0;
    size_t textSize = 0;
    char scratch[kScratchSize];
    // The line may carry a sign-on token: every copy made here is wiped
    // before it goes, however the parse ends.
    const struct CWipeOnReturn {
        // Declared after work and scratch, so it is destroyed before them and wipes memory that
        // still exists.
        std::string& work;
        char* scratch;
        ~CWipeOnReturn()
        {
            WipeLineCopy(work);
            WipeMemory(scratch, kScratchSize);
        }
    } wipe{work, scratch};

    // The counts of a pass that replaced something are void, as the inserted text may hold more
    // arguments and further "-cmdfile" options; only the last pass's counts are used.
    for (bool restart = true; restart;) {
        restart = false;
        count = 0;
        textSize = 0;
        size_t pos = 0;
        while (SkipSpace(work.c_str(), pos)) {
            size_t start = pos;
            size_t length = ParseArgument(work.c_str(), pos, scratch, sizeof(scratch));
            ++count;
            // The full length is added even where scratch holds a cut text, so the final block has
            // room for it.
            textSize += length + 1;
            if (CompareNoCase(scratch, "-cmdfile") != 0)
                continue;
            size_t namePos = pos;
            if (!SkipSpace(work.c_str(), namePos))
                continue; // "-cmdfile" given last stays a plain argument
            // The first call only measures, the second fills the string; the capacity of size + 1
            // lets the terminator land on the string's own.
            std::string name(ParseArgument(work.c_str(), namePos, nullptr, 0), '\0');
            size_t again = pos;
            SkipSpace(work.c_str(), again);
            ParseArgument(work.c_str(), again, name.data(), name.size() + 1);

            // Of the stretches around this option, the one with the longest chain is the
            // innermost. If a.txt names b.txt, an option inside b.txt's text gets the chain a.txt,
            // b.txt. The same file named twice side by side is allowed, since neither stretch
            // encloses the other.
            std::vector<std::string> chain;
            for (const Expansion& e : expansions)
                if (start >= e.begin && start < e.end && e.chain.size() >= chain.size())
                    chain = e.chain;
            std::string identity = KyvMapPath(name.c_str());
            for (const std::string& seen : chain) {
                if (seen == identity) {
                    char box[512];
                    FormatToBufferA(box, sizeof(box), "Error opening the command file %s for reading",
                                    name.c_str());
                    ShowSystemMessageBox(box, "Error");
                    return false;
                }
            }
            std::string content;
            if (!ReadCommandFile(name.c_str(), content))
                return false;

            size_t replacedEnd = namePos;
            // For "-cmdfile a.txt" at offset 0 this is 14; a content of 20 characters then moves
            // the stretches behind it by 6.
            size_t oldLength = replacedEnd - start;
            std::string expanded;
            // With the final size reserved, the appends never reallocate and so leave no unwiped
            // piece of the line behind.
            expanded.reserve(work.size() - oldLength + content.size());
            expanded.append(work, 0, start).append(content).append(work, replacedEnd);
            // Wiped before the swap, which passes the old buffer to expanded to be freed.
            WipeLineCopy(work);
            work.swap(expanded);
            for (Expansion& e : expansions) {
                // A stretch behind the replaced text moves as a whole; one that encloses it keeps
                // its begin and only its end moves.
                if (e.begin >= replacedEnd) {
                    e.begin = e.begin - oldLength + content.size();
                    e.end = e.end - oldLength + content.size();
                } else if (e.end >= replacedEnd) {
                    e.end = e.end - oldLength + content.size();
                }
            }
            chain.push_back(identity);
            expansions.push_back({start, start + content.size(), std::move(chain)});
            WipeLineCopy(content);
            restart = true;
            break;
        }
    }

    std::unique_ptr<char[]> block(new char[textSize ? textSize : 1]);
    std::vector<const char*> args;
    args.reserve(static_cast<size_t>(count));
    size_t offset = 0;
    size_t pos = 0;
    // The last pass replaced nothing, so this split meets the same arguments it counted, and each
    // fits with its terminator.
    while (SkipSpace(work.c_str(), pos) && offset < textSize) {
        args.push_back(block.get() + offset);
        offset += ParseArgument(work.c_str(), pos, block.get() + offset, textSize - offset) + 1;
    }
    CCommandLine::GetInstance().Set(static_cast<int>(args.size()), args.data());
    // Set has made its own copies by now; wiping earlier would empty the texts args points to.
    WipeMemory(block.get(), textSize);
    return true;
}
