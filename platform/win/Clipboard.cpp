// Global memory blocks and the process's clipboard, in memory.
#include "kyvwin.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

// A block: its size as asked for, then the bytes.
struct GlobalBlock {
    size_t size = 0;
    // Raised by GlobalLock and lowered by GlobalUnlock; freeing a block does not look at it.
    uint32_t locks = 0;
    unsigned char* data = nullptr;
};

// Guards the set of blocks and their lock counts. Where both locks are needed, g_clipboardLock is
// taken first; the reverse order could deadlock.
std::mutex g_memoryLock;
// The set is never deleted, so calls made while the program's statics are being destroyed still
// find it.
std::set<GlobalBlock*>& Blocks()
{
    static auto* blocks = new std::set<GlobalBlock*>;
    return *blocks;
}

// Looks the pointer up without following it, so a stale or foreign handle yields null. The caller
// holds g_memoryLock and keeps it for as long as it uses the block.
GlobalBlock* Find(HGLOBAL memory)
{
    auto* block = static_cast<GlobalBlock*>(memory);
    return Blocks().count(block) ? block : nullptr;
}

// The caller holds g_memoryLock. Leaving the set is what makes later calls refuse the handle.
void FreeBlock(GlobalBlock* block)
{
    Blocks().erase(block);
    std::free(block->data);
    delete block;
}

// Each format maps to the block the clipboard holds for it; opener has a meaning only while open
// is true.
struct Clipboard {
    bool open = false;
    std::thread::id opener;
    std::map<UINT, GlobalBlock*> formats;
};

std::mutex g_clipboardLock;
Clipboard& TheClipboard()
{
    static auto* clipboard = new Clipboard;
    return *clipboard;
}

// The clipboard belongs to the thread that opened it, not to a window. The caller holds
// g_clipboardLock.
bool OpenedHere(const Clipboard& clipboard)
{
    return clipboard.open && clipboard.opener == std::this_thread::get_id();
}

// Frees every block of the clipboard; the clipboard lock is held.
void DropAll(Clipboard& clipboard)
{
    std::lock_guard<std::mutex> guard(g_memoryLock);
    // Find passes over a block that is already gone: one released through GlobalFree, or one
    // stored under two formats and freed at the first.
    for (auto& [format, block] : clipboard.formats)
        if (Find(block))
            FreeBlock(block);
    clipboard.formats.clear();
}

} // namespace

extern "C" HGLOBAL GlobalAlloc(UINT flags, size_t bytes)
{
    // One byte at least, so that every block has an address of its own.
    void* data = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* block = new GlobalBlock;
    block->size = bytes;
    block->data = static_cast<unsigned char*>(data);
    // The block is published only once it is filled in, so no other thread can find it half made.
    std::lock_guard<std::mutex> guard(g_memoryLock);
    Blocks().insert(block);
    return block;
}

// The data pointer is the same at every lock, and holds until the block is freed.
extern "C" LPVOID GlobalLock(HGLOBAL memory)
{
    std::lock_guard<std::mutex> guard(g_memoryLock);
    GlobalBlock* block = Find(memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++block->locks;
    return block->data;
}

extern "C" BOOL GlobalUnlock(HGLOBAL memory)
{
    std::lock_guard<std::mutex> guard(g_memoryLock);
    GlobalBlock* block = Find(memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A count of zero stays zero instead of wrapping. After two locks the first unlock answers
    // TRUE and the second FALSE.
    if (block->locks)
        --block->locks;
    // Still locked: TRUE; unlocked now: FALSE with no error, as the system answers.
    SetLastError(ERROR_SUCCESS);
    return block->locks ? TRUE : FALSE;
}

// Zero is also the true size of a block allocated with 0 bytes, although that block has one byte
// of storage.
extern "C" size_t GlobalSize(HGLOBAL memory)
{
    std::lock_guard<std::mutex> guard(g_memoryLock);
    GlobalBlock* block = Find(memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return block->size;
}

// Null means the block was freed; a refused handle comes back unchanged.
extern "C" HGLOBAL GlobalFree(HGLOBAL memory)
{
    std::lock_guard<std::mutex> guard(g_memoryLock);
    GlobalBlock* block = Find(memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    FreeBlock(block);
    return nullptr;
}

// The same thread may open again, but the opens are not counted: one close ends them all.
extern "C" BOOL OpenClipboard(HWND)
{
    std::lock_guard<std::mutex> guard(g_clipboardLock);
    Clipboard& clipboard = TheClipboard();
    if (clipboard.open && !OpenedHere(clipboard)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    clipboard.open = true;
    clipboard.opener = std::this_thread::get_id();
    return TRUE;
}

extern "C" BOOL CloseClipboard(void)
{
    std::lock_guard<std::mutex> guard(g_clipboardLock);
    Clipboard& clipboard = TheClipboard();
    if (!OpenedHere(clipboard)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    clipboard.open = false;
    return TRUE;
}

extern "C" BOOL EmptyClipboard(void)
{
    std::lock_guard<std::mutex> guard(g_clipboardLock);
    Clipboard& clipboard = TheClipboard();
    if (!OpenedHere(clipboard)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DropAll(clipboard);
    return TRUE;
}

// On success the clipboard takes the block over and frees it when it is emptied, reset or given
// another block for the format. On failure the block stays with the caller.
extern "C" HANDLE SetClipboardData(UINT format, HANDLE memory)
{
    std::lock_guard<std::mutex> guard(g_clipboardLock);
    Clipboard& clipboard = TheClipboard();
    if (!OpenedHere(clipboard)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::lock_guard<std::mutex> memoryGuard(g_memoryLock);
    GlobalBlock* block = Find(memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto it = clipboard.formats.find(format);
    // Setting the same block again must not free the data just handed in, hence the comparison
    // before the free.
    if (it != clipboard.formats.end() && it->second != block && Find(it->second))
        FreeBlock(it->second);
    clipboard.formats[format] = block;
    return memory;
}

extern "C" HANDLE GetClipboardData(UINT format)
{
    std::lock_guard<std::mutex> guard(g_clipboardLock);
    Clipboard& clipboard = TheClipboard();
    if (!OpenedHere(clipboard)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // The block stays the clipboard's, so the caller must not free it. A format with no data gives
    // null and sets no error.
    auto it = clipboard.formats.find(format);
    return it == clipboard.formats.end() ? nullptr : it->second;
}

// Clears and closes the clipboard whichever thread has it open, unlike the calls above.
void KyvClipboardReset()
{
    std::lock_guard<std::mutex> guard(g_clipboardLock);
    Clipboard& clipboard = TheClipboard();
    DropAll(clipboard);
    clipboard.open = false;
}

// Only ASCII letters are folded, so "Text" and "TEXT" share one number while other bytes must
// match exactly. Numbers follow the order of first registration: 0xC000, then 0xC001. They survive
// KyvClipboardReset, which leaves this map alone.
UINT RegisterClipboardFormatA(const char* name)
{
    if (!name || !*name)
        return 0;
    std::string key(name);
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    std::lock_guard<std::mutex> guard(g_clipboardLock);
    static auto* registered = new std::map<std::string, UINT>;
    auto it = registered->find(key);
    if (it != registered->end())
        return it->second;
    const UINT format = UINT(0xC000 + registered->size());
    registered->emplace(key, format);
    return format;
}
