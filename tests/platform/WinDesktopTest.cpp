// The Windows stand-in's desktop calls: global memory, the clipboard, input
// method contexts, key state, the quit request and the font folders.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "kyvwin.h"

namespace {

TEST(WinGlobalMemory, BlocksAndBadHandles)
{
    HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, 10);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 10u);
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[9], 0);
    // The second lock raises the count to 2. The first unlock leaves one lock and returns TRUE,
    // and the second brings the count to 0 and returns FALSE, which here is no failure.
    GlobalLock(block);
    EXPECT_EQ(GlobalUnlock(block), TRUE) << "still locked once";
    EXPECT_EQ(GlobalUnlock(block), FALSE);
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // GlobalFree returns null when it worked and the handle itself when it did not, as for this
    // block that is already freed.
    EXPECT_EQ(GlobalFree(block), block);
    HGLOBAL empty = GlobalAlloc(GMEM_FIXED, 0);
    EXPECT_EQ(GlobalSize(empty), 0u);
    GlobalFree(empty);
}

TEST(WinClipboard, OneOwnerAtATimeAndBlocksOwnedByIt)
{
    KyvClipboardReset();
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, GlobalAlloc(0, 4)), nullptr) << "not open";
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL first = GlobalAlloc(GMEM_ZEROINIT, 4);
    // Once the call succeeds the clipboard owns the block, so the test must not free first or
    // second itself.
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, first), first);
    HGLOBAL second = GlobalAlloc(GMEM_ZEROINIT, 6);
    SetClipboardData(CF_UNICODETEXT, second);
    EXPECT_EQ(GlobalSize(first), 0u) << "the replaced block is freed";
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), second);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);

    // Starts as true, so the check below passes only if the other thread really was refused.
    bool otherOpened = true;
    std::thread other([&] { otherOpened = OpenClipboard(nullptr); });
    other.join();
    EXPECT_FALSE(otherOpened);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr) << "closed";

    // The contents outlive the close and belong to no thread, so another one can open the
    // clipboard, read the same block and empty it. The ASSERT leaves only this lambda.
    std::thread reader([&] {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), second);
        EXPECT_TRUE(EmptyClipboard());
        EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
        CloseClipboard();
    });
    reader.join();
    EXPECT_EQ(GlobalSize(second), 0u) << "emptying frees the blocks";
    KyvClipboardReset();
}

TEST(WinClipboard, RegisteredFormatsByName)
{
    const UINT rich = RegisterClipboardFormatA("CF_RICHEDITBOX");
    // Registered formats have numbers from 0xC000 up, apart from the built-in ones such as
    // CF_TEXT. The same name gives the same number in either letter case.
    EXPECT_GE(rich, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatA("CF_RICHEDITBOX"), rich);
    EXPECT_EQ(RegisterClipboardFormatA("cf_richeditbox"), rich);
    const UINT other = RegisterClipboardFormatA("Another Format");
    EXPECT_GE(other, 0xC000u);
    EXPECT_NE(other, rich);
    EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
    EXPECT_EQ(RegisterClipboardFormatA(nullptr), 0u);
}

TEST(WinInputMethod, ContextsPerWindow)
{
    // A made-up value is enough, as the test uses the window only to look up its context.
    HWND window = reinterpret_cast<HWND>(uintptr_t(0x1234));
    HIMC context = ImmCreateContext();
    ASSERT_NE(context, nullptr);
    // The call returns the context that the window had before, so the first one gives null and the
    // later one with null gives context back.
    EXPECT_EQ(ImmAssociateContext(window, context), nullptr);
    EXPECT_EQ(KyvImmGetAssociated(window), context);
    EXPECT_EQ(ImmAssociateContext(window, nullptr), context);
    EXPECT_EQ(KyvImmGetAssociated(window), nullptr);
    ImmAssociateContext(window, context);
    EXPECT_TRUE(ImmDestroyContext(context));
    EXPECT_EQ(KyvImmGetAssociated(window), nullptr) << "a destroyed context leaves its windows";
    EXPECT_FALSE(ImmDestroyContext(context));
}

TEST(WinKeys, AsyncStateAndQuit)
{
    KyvResetAsyncKeyStates();
    EXPECT_EQ(GetAsyncKeyState(16), 0);
    KyvSetAsyncKeyState(16, true);
    // The top bit means that the key is down. The result is a signed 16-bit value and would be
    // negative, hence the cast before the comparison.
    EXPECT_EQ(uint16_t(GetAsyncKeyState(16)), 0x8000u);
    // Key codes end at 255, so 300 has to give 0 and not read outside the table.
    EXPECT_EQ(GetAsyncKeyState(300), 0);
    KyvResetAsyncKeyStates();
    EXPECT_EQ(GetAsyncKeyState(16), 0);

    KyvResetQuitRecord();
    PostQuitMessage(3);
    PostQuitMessage(0);
    // Each request is counted, but only the exit code of the last one is kept, so 3 and then 0
    // leave a count of 2 and code 0.
    EXPECT_EQ(KyvGetQuitRecord().count, 2);
    EXPECT_EQ(KyvGetQuitRecord().exitCode, 0);
    KyvResetQuitRecord();
    EXPECT_EQ(KyvGetQuitRecord().count, 0);
}

TEST(WinFolders, WindowsAndFontsFoldersAreSettings)
{
    char buffer[MAX_PATH];
    // The length of "Windows" is 7 without the NUL. A buffer of 7 is one byte short, so the next
    // call returns 8.
    EXPECT_EQ(GetWindowsDirectoryA(buffer, sizeof(buffer)), 7u);
    EXPECT_STREQ(buffer, "Windows");
    EXPECT_EQ(GetWindowsDirectoryA(buffer, 7), 8u) << "too small: the size needed";
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, buffer, CSIDL_FONTS, FALSE));
    EXPECT_STREQ(buffer, "Windows\\Fonts");
    // This folder id is refused, and the buffer is emptied so that the fonts path of the call
    // before does not remain in it.
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, buffer, 0x26, FALSE));
    EXPECT_STREQ(buffer, "");

    KyvSetWindowsFolder("C:\\Win");
    KyvSetFontsFolder("/usr/share/fonts");
    GetWindowsDirectoryA(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "C:\\Win");
    SHGetSpecialFolderPathA(nullptr, buffer, CSIDL_FONTS, FALSE);
    EXPECT_STREQ(buffer, "/usr/share/fonts");
    // The folders are settings of the whole process. Null for one and an empty string for the
    // other bring back the defaults that the start of this test relies on when it is run again.
    KyvSetWindowsFolder(nullptr);
    KyvSetFontsFolder("");
    SHGetSpecialFolderPathA(nullptr, buffer, CSIDL_FONTS, FALSE);
    EXPECT_STREQ(buffer, "Windows\\Fonts");
}

} // namespace
