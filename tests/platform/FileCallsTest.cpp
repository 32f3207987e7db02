// The file calls of the stand-in: attributes, folders, deleting, temporary
// names, moving and replacing files, and the size of an open stream.
#include <gtest/gtest.h>

#include "kyvwin.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The mask can only be read by setting it, so it is set to 0 and put straight back. It belongs to
// the whole process, so no other thread may create files between the two calls.
mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

mode_t ModeOf(const fs::path& path)
{
    // Zeroed, so that a failed stat yields mode 0 and not garbage; the check below only records
    // the failure and lets the function go on to return.
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // Masks off the file type bits, so the result compares directly with values such as 0640.
    return st.st_mode & 07777;
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file is there.
std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The game folder is "Game" under a fresh folder; paths in the tests are
// game paths relative to it, spelled with backslashes and other letter case.
class FileCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen letters over the six X in place, which is why the pattern is a
        // modifiable string and m_root is built from it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "kyvfiles-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = fs::path(pattern) / "Game";
        fs::create_directories(m_root / "Save");
        // The temporary stream closes at the end of the statement, so the three bytes are on disk
        // before a test starts; the size test counts on exactly three.
        std::ofstream(m_root / "Save" / "Slot.txt") << "old";
        KyvSetGameFolder(m_root.c_str());
    }
    void TearDown() override
    {
        KyvSetGameFolder(nullptr);
        // The parent is the folder mkdtemp made, so nothing stays behind beside "Game".
        fs::remove_all(m_root.parent_path());
    }
    fs::path m_root;
};

TEST_F(FileCalls, AttributesTellFoldersFilesAndNothing)
{
    EXPECT_EQ(GetFileAttributesA("save"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA("SAVE\\slot.TXT"), FILE_ATTRIBUTE_NORMAL);
    // Only the owner's write bit goes, and that alone must make the file read-only, whatever the
    // umask left to the group.
    fs::permissions(m_root / "Save" / "Slot.txt", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(GetFileAttributesA("Save\\Slot.txt"), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(GetFileAttributesA("/dev/null"), FILE_ATTRIBUTE_DEVICE);

    // Cleared first, so the code checked below must come from the failing call and not from an
    // earlier one.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetFileAttributesA("Save\\None.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA(""), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(nullptr), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FileCalls, AttributesSetReadOnlyAndBack)
{
    const fs::path file = m_root / "Save" / "Slot.txt";
    // The rows run in order on one file, each starting from what the last one left. The second
    // adds a further bit to read-only: the call still succeeds, and the bit is absent when the
    // attributes are read back.
    struct Case {
        const char* name;
        DWORD attributes;
        BOOL result;
        DWORD after;
    } cases[] = {
        {"save\\SLOT.txt", FILE_ATTRIBUTE_READONLY, TRUE, FILE_ATTRIBUTE_READONLY},
        {"Save\\Slot.txt", FILE_ATTRIBUTE_READONLY | 0x20u, TRUE, FILE_ATTRIBUTE_READONLY},
        {"Save\\Slot.txt", FILE_ATTRIBUTE_NORMAL, TRUE, FILE_ATTRIBUTE_NORMAL},
        {"Save\\Slot.txt", FILE_ATTRIBUTE_NORMAL, TRUE, FILE_ATTRIBUTE_NORMAL}, // already writable
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetFileAttributesA(c.name, c.attributes), c.result) << c.attributes;
        EXPECT_EQ(GetFileAttributesA("Save\\Slot.txt"), c.after) << c.attributes;
    }
    // Read-only takes the group's and others' write too; normal gives back the owner's only.
    fs::permissions(file, fs::perms::group_write | fs::perms::others_write, fs::perm_options::add);
    ASSERT_TRUE(SetFileAttributesA("Save\\Slot.txt", FILE_ATTRIBUTE_READONLY));
    const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    EXPECT_EQ(fs::status(file).permissions() & write, fs::perms::none);
    ASSERT_TRUE(SetFileAttributesA("Save\\Slot.txt", FILE_ATTRIBUTE_NORMAL));
    // With a umask of 022 the file goes from 0666 to 0444 and then to 0644.
    EXPECT_EQ(fs::status(file).permissions() & write, fs::perms::owner_write);

    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(SetFileAttributesA("Save\\None.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(SetFileAttributesA("", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(SetFileAttributesA(nullptr, FILE_ATTRIBUTE_NORMAL));
}

TEST_F(FileCalls, FoldersAreMadeOneAtATime)
{
    EXPECT_TRUE(CreateDirectoryA("save\\Profiles", nullptr));
    EXPECT_TRUE(fs::is_directory(m_root / "Save" / "Profiles"));
    // Computed from the live mask so the test holds under any: 022 gives 0755, 077 gives 0700.
    EXPECT_EQ(ModeOf(m_root / "Save" / "Profiles"), 0755 & ~CurrentUmask());

    EXPECT_FALSE(CreateDirectoryA("Save\\Profiles", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // A plain file holding the name gives the same error as a folder does.
    EXPECT_FALSE(CreateDirectoryA("Save\\Slot.txt", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryA("Missing\\Deep", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(fs::exists(m_root / "Missing"));
}

TEST_F(FileCalls, DeleteRemovesFilesOnly)
{
    EXPECT_FALSE(DeleteFileA("Save"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::is_directory(m_root / "Save"));
    EXPECT_TRUE(DeleteFileA("save\\SLOT.txt"));
    EXPECT_FALSE(fs::exists(m_root / "Save" / "Slot.txt"));
    EXPECT_FALSE(DeleteFileA("Save\\Slot.txt"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileCalls, TemporaryNamesAreNewFilesOfTheirOwn)
{
    char first[MAX_PATH] = {};
    char second[MAX_PATH] = {};
    const UINT a = GetTempFileNameA("save", "butter", 0, first);
    // Same folder and prefix as the first call, whose file still exists, so a different number has
    // to be found; the trailing backslash is accepted.
    const UINT b = GetTempFileNameA("save\\", "but", 0, second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_STRNE(first, second);
    char expected[32];
    // The prefix is cut to three letters, "butter" to "but", and the folder keeps the caller's
    // spelling. The returned number appears as at least four upper-case hex digits.
    std::snprintf(expected, sizeof(expected), "save\\but%04X.TMP", a);
    EXPECT_STREQ(first, expected);

    // Made, empty, beside the files of that folder, with a new file's mode.
    const fs::path made = m_root / "Save" / std::string(first + 5);
    // The five characters skipped are "save\"; the host path needs the folder's real spelling and
    // no backslash.
    EXPECT_TRUE(fs::is_regular_file(made)) << made;
    EXPECT_EQ(fs::file_size(made), 0u);
    EXPECT_EQ(ModeOf(made), 0666 & ~CurrentUmask());

    // A number given only forms the name.
    char formed[MAX_PATH] = {};
    EXPECT_EQ(GetTempFileNameA("Save", "x", 0x1A, formed), 0x1Au);
    EXPECT_STREQ(formed, "Save\\x001A.TMP");
    EXPECT_FALSE(fs::exists(m_root / "Save" / "x001A.TMP"));

    // The folder's length alone is refused: with a backslash, "x", four digits and ".TMP" the name
    // would come to MAX_PATH - 3 characters. The folder does not exist either, so the length has
    // to be judged first.
    const std::string deep(MAX_PATH - 13, 'd');
    EXPECT_EQ(GetTempFileNameA(deep.c_str(), "x", 0, formed), 0u);
    EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(GetTempFileNameA("Missing", "x", 0, formed), 0u);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileCalls, MoveReplacesOnlyWhenAsked)
{
    std::ofstream(m_root / "Save" / "New.txt") << "new";
    EXPECT_FALSE(MoveFileExA("Save\\New.txt", "save\\slot.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(Slurp(m_root / "Save" / "Slot.txt"), "old");
    EXPECT_FALSE(MoveFileExA("Save\\New.txt", "Save\\Slot.txt", 0x2u)); // copying is not offered
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(MoveFileExA("Save\\New.txt", "Save", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    // The refusals above left the source in place, so this move can use it. The target keeps its
    // spelling on disk, "Slot.txt", though it was asked for in lower case.
    EXPECT_TRUE(MoveFileExA("Save\\New.txt", "save\\slot.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Slurp(m_root / "Save" / "Slot.txt"), "new");
    EXPECT_FALSE(fs::exists(m_root / "Save" / "New.txt"));

    EXPECT_TRUE(MoveFileExA("Save\\Slot.txt", "Save\\Other.txt", 0));
    EXPECT_EQ(Slurp(m_root / "Save" / "Other.txt"), "new");
    EXPECT_FALSE(MoveFileExA("Save\\Slot.txt", "Save\\Third.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileCalls, ReplaceKeepsTheReplacedFilesPermissions)
{
    // Both modes are set outright, free of the umask, and differ so that the last check can tell
    // whose survived.
    fs::permissions(m_root / "Save" / "Slot.txt", fs::perms(0640));
    std::ofstream(m_root / "Save" / "New.txt") << "new";
    fs::permissions(m_root / "Save" / "New.txt", fs::perms(0600));

    EXPECT_FALSE(ReplaceFileA("Save\\Slot.txt", "Save\\New.txt", "Save\\Backup.txt", 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The file to be replaced must already exist, unlike the target of a move.
    EXPECT_FALSE(ReplaceFileA("Save\\None.txt", "Save\\New.txt", nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(ReplaceFileA("Save", "Save\\New.txt", nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Slurp(m_root / "Save" / "New.txt"), "new");

    EXPECT_TRUE(ReplaceFileA("save\\SLOT.txt", "Save\\New.txt", nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(Slurp(m_root / "Save" / "Slot.txt"), "new");
    EXPECT_EQ(ModeOf(m_root / "Save" / "Slot.txt"), 0640u);
    EXPECT_FALSE(fs::exists(m_root / "Save" / "New.txt"));
}

TEST_F(FileCalls, AnOpenStreamGivesItsSizeThroughItsHandle)
{
    FILE* file = KyvOpenFile("Save\\Slot.txt", "rb");
    ASSERT_NE(file, nullptr);
    // Goes from stream to descriptor to handle; the number that comes back has to be cast to a
    // HANDLE.
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(handle), FILE_TYPE_DISK);
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(handle, &size));
    EXPECT_EQ(size.QuadPart, 3);
    // The handle belongs to the stream: it is no kernel object to close.
    EXPECT_FALSE(CloseHandle(handle));
    std::fclose(file);

    // Pipes have no size.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const HANDLE pipe = reinterpret_cast<HANDLE>(_get_osfhandle(ends[0]));
    EXPECT_EQ(GetFileType(pipe), FILE_TYPE_PIPE);
    EXPECT_FALSE(GetFileSizeEx(pipe, &size));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    ::close(ends[0]);
    ::close(ends[1]);

    // Descriptors that are not open, and handles that are no file.
    EXPECT_EQ(_get_osfhandle(ends[0]), intptr_t(-1));
    // The closed descriptor's number above still sits in the array; it serves as one not open only
    // while nothing opened since has reused it.
    EXPECT_EQ(_get_osfhandle(-1), intptr_t(-1));
    EXPECT_EQ(_fileno(nullptr), -1);
    EXPECT_EQ(GetFileType(INVALID_HANDLE_VALUE), FILE_TYPE_UNKNOWN);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // A valid handle of another kind, so being open is not enough to count as a file.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(GetFileType(event), FILE_TYPE_UNKNOWN);
    EXPECT_FALSE(GetFileSizeEx(event, &size));
    CloseHandle(event);
}

// Needs no game folder, hence no fixture. The record outlives each call, so the test resets it
// before and after.
TEST(MessageBox, BoxesAreRecordedAndAnsweredWithOk)
{
    KyvResetMessageBoxRecord();
    EXPECT_EQ(KyvGetMessageBoxRecord().count, 0);
    EXPECT_EQ(MessageBoxA(nullptr, "First", "Caption", MB_OK), IDOK);
    HWND window = reinterpret_cast<HWND>(intptr_t(0x42));
    EXPECT_EQ(MessageBoxA(window, "Second", nullptr, MB_OK), IDOK);
    // The count adds up over calls, while the other fields describe the latest box only; a null
    // caption is recorded as empty text.
    const KyvMessageBoxRecord record = KyvGetMessageBoxRecord();
    EXPECT_EQ(record.count, 2);
    EXPECT_EQ(record.window, window);
    EXPECT_EQ(record.text, "Second");
    EXPECT_EQ(record.caption, "");
    EXPECT_EQ(record.type, MB_OK);
    KyvResetMessageBoxRecord();
    EXPECT_EQ(KyvGetMessageBoxRecord().count, 0);
    EXPECT_EQ(KyvGetMessageBoxRecord().text, "");
}

} // namespace
