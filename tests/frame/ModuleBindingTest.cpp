// The module interface binding: holders, implementations, selectors, the
// local database and the master.
#include <gtest/gtest.h>

#include "ModuleBinding.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// An implementation that carries nothing but a name. That name also fixes its place in an entry's
// implementation list, as NewestCurrentThenAlphabeticalFirst checks. The pointer is kept, not
// copied, so the text must outlive the object; string literals do.
class CNamedImpl final : public IBase {
public:
    explicit CNamedImpl(const char* name) : m_pName(name) {}
    const char* GetClassName() override { return m_pName; }

private:
    const char* m_pName;
};

struct IFoo : IBase {};

// Same as CNamedImpl but derived from IFoo. The databases deal in IBase pointers while
// CAPIHolder<IFoo> fills an IFoo pointer, so scenarios that expect such a holder to be filled must
// use this class. CNamedImpl serves where the holder is a CLoggingHolder or the pointer has to
// stay null.
class CFooImpl final : public IFoo {
public:
    explicit CFooImpl(const char* name) : m_pName(name) {}
    const char* GetClassName() override { return m_pName; }

private:
    const char* m_pName;
};

// Keeps a log of Set and Clear calls shared by several holders.
class CLoggingHolder final : public CAPIHolderBase {
public:
    // Holders given the same log write into one sequence, which is what shows the order of calls
    // between them; the tag tells them apart. The log is not owned and may be null, in which case
    // only the current pointer is tracked.
    CLoggingHolder(const char* name, uint32_t version, std::vector<std::string>* log, const char* tag)
        : CAPIHolderBase(name, version), m_pLog(log), m_pTag(tag)
    {
    }
    void Clear() override
    {
        m_pCurrent = nullptr;
        if (m_pLog)
            m_pLog->push_back(std::string("clear ") + m_pTag);
    }
    void Set(IBase* implementation) override
    {
        m_pCurrent = implementation;
        if (m_pLog)
            m_pLog->push_back(std::string("set ") + m_pTag);
    }
    IBase* Get() override { return m_pCurrent; }

private:
    std::vector<std::string>* m_pLog;
    const char* m_pTag;
    IBase* m_pCurrent = nullptr;
};

// Picks the last added implementation, and records what it is told.
class CRecordingSelector final : public IInterfaceSelector {
public:
    CRecordingSelector(const char* name, uint32_t version) : IInterfaceSelector(name, version) {}
    // The selector itself puts the new implementation in place through SetCurrent.
    void OnImplementationAdded(IBase* implementation, CInterfaceNameMgr* entry) override
    {
        m_Log.push_back(std::string("added ") + implementation->GetClassName());
        entry->SetCurrent(implementation);
    }
    void OnImplementationRemoved(IBase* implementation, CInterfaceNameMgr*) override
    {
        m_Log.push_back(std::string("removed ") + implementation->GetClassName());
    }
    // The 9 is expected back from IsActiveSelector in SelectorsMoveAndDecide, where it differs
    // from the 0, 2, 3 and 4 expected for the other cases.
    int32_t SelectImplementation(CInterfaceNameMgr*) override
    {
        m_Log.push_back("select");
        return 9;
    }
    std::vector<std::string> m_Log;
};

// Every scenario leaves the module's binding state freed, as an unload does.
void ExpectStateFreed()
{
    // Runs after the scenario function has returned, so its scoped holders and publishers are
    // already destroyed. A reference still held by the module shows up here as a record that is
    // not null.
    EXPECT_EQ(ModuleInterfaceState::Peek(), nullptr);
}

// Registers a holder while no master is known, then binds one, and follows the holder as it moves
// from the local database to the master.
void HolderBeforeMaster()
{
    // The server and the master are declared outside the inner block because the holder, when
    // destroyed, takes itself out of the master, which must still exist then.
    CFooImpl server("CLTServer");
    CInterfaceDatabase master;
    master.AddImplementation(&server, "ILTServer.Default", 404);

    IFoo* pointer = nullptr;
    {
        CAPIHolder<IFoo> holder("ILTServer.Default", &pointer, 404);
        EXPECT_EQ(pointer, nullptr);
        ModuleInterfaceState* state = ModuleInterfaceState::Peek();
        ASSERT_NE(state, nullptr);
        CInterfaceDatabase* local = state->m_LocalDatabase.Get();
        ASSERT_NE(local, nullptr);
        // Until a master arrives, the local database is also the current one.
        EXPECT_EQ(state->m_CurrentDatabase.Get(), local);

        // Name and version 404 both match the server added above, so the merge fills the pointer
        // that was null a moment ago.
        BindMasterDatabase(&master);
        EXPECT_EQ(pointer, &server);
        EXPECT_EQ(state->m_LocalDatabase.Get(), nullptr); // merged and deleted
        EXPECT_EQ(state->m_MasterDatabase.Get(), &master);
        EXPECT_EQ(state->m_CurrentDatabase.Get(), &master);
        EXPECT_EQ(master.FindEntry("ILTServer.Default")->m_Holders.GetCount(), 1);
    }
    // The holder's destructor nulls the caller's variable as well as leaving the entry, so the
    // variable has to live longer than the holder.
    EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(master.FindEntry("ILTServer.Default")->m_Holders.GetCount(), 0);
    master.RemoveImplementation(&server, "ILTServer.Default");
}

void HolderAfterMaster()
{
    CFooImpl common("CLTCommon");
    CInterfaceDatabase master;
    master.AddImplementation(&common, "ILTCommon.Server", 4);
    IFoo* first = nullptr;
    IFoo* late = nullptr;
    {
        // This holder gives the module its record and a database before the master is bound. The
        // second one registers with the master already in place and has its pointer as soon as it
        // is constructed.
        CAPIHolder<IFoo> early("ILTCommon.Server", &first, 4);
        BindMasterDatabase(&master);
        CAPIHolder<IFoo> holder("ILTCommon.Server", &late, 4);
        EXPECT_EQ(late, &common);
        EXPECT_EQ(first, &common);
    }
    master.RemoveImplementation(&common, "ILTCommon.Server");
    // Passes only if both holders left the entry at the end of the block, since an entry lives on
    // while it still has a holder.
    EXPECT_TRUE(master.IsEmpty());
}

// Works on a database directly, without the module record. Both holders use the same name and
// version and so land in one entry.
void TwoHoldersShareAndClearLastFirst()
{
    CInterfaceDatabase master;
    std::vector<std::string> log;
    CLoggingHolder a("ILTServer.Default", 404, &log, "a");
    CLoggingHolder b("ILTServer.Default", 404, &log, "b");
    master.AddHolder(&a);
    master.AddHolder(&b);
    CNamedImpl server("CLTServer");
    master.AddImplementation(&server, "ILTServer.Default", 404);
    EXPECT_EQ(a.Get(), &server);
    EXPECT_EQ(b.Get(), &server);
    EXPECT_EQ(log, (std::vector<std::string>{"set b", "set a"})); // last registered first
    log.clear();
    master.RemoveImplementation(&server, "ILTServer.Default");
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(b.Get(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"clear b", "clear a"}));
    // Removing the implementation cleared the holders but left them registered, so each must be
    // taken out before the database counts as empty.
    master.RemoveHolder(&a);
    master.RemoveHolder(&b);
    EXPECT_TRUE(master.IsEmpty());
}

// The first half meets version mismatches while merging the local database into a master, the
// second half while adding straight to a database.
void VersionMismatchRecordedOnce()
{
    CInterfaceDatabase master;
    CNamedImpl model("CLTModel");
    CNamedImpl client("CLTClient");
    master.AddImplementation(&model, "ILTModel.Server", 0);
    master.AddImplementation(&client, "ILTClient.Default", 404);

    IFoo* pointer = nullptr;
    IFoo* other = nullptr;
    {
        // Both holders are one version off: 1 against the master's 0, and 403 against 404. Either
        // would raise the error, so the name reported shows which mismatch was met first and that
        // the later one does not replace it.
        CAPIHolder<IFoo> holder("ILTModel.Server", &pointer, 1);
        CAPIHolder<IFoo> second("ILTClient.Default", &other, 403);
        BindMasterDatabase(&master);
        EXPECT_EQ(pointer, nullptr);
        EXPECT_EQ(other, nullptr);
        EXPECT_TRUE(master.HasVersionError());
        // Merged last entry first: ILTModel.Server sorts after ILTClient.Default.
        EXPECT_STREQ(master.GetVersionErrorName(), "ILTModel.Server");
        // A holder with the wrong version is not carried over into the master's entry.
        EXPECT_EQ(master.FindEntry("ILTModel.Server")->m_Holders.GetCount(), 0);
    }
    CInterfaceDatabase direct;
    direct.AddImplementation(&model, "ILTModel.Server", 0);
    // The first addition set the entry to version 0, so this one with version 2 is refused and the
    // implementation count stays at 1.
    direct.AddImplementation(&client, "ILTModel.Server", 2);
    CLoggingHolder holder("ILTModel.Server", 5, nullptr, "x");
    direct.AddHolder(&holder);
    EXPECT_STREQ(direct.GetVersionErrorName(), "ILTModel.Server");
    EXPECT_EQ(direct.FindEntry("ILTModel.Server")->m_Implementations.GetCount(), 1);
    direct.RemoveImplementation(&model, "ILTModel.Server");
    master.RemoveImplementation(&model, "ILTModel.Server");
    master.RemoveImplementation(&client, "ILTClient.Default");
}

// Without a selector, an addition always becomes current, while a removal of the current one falls
// back to index 0 of the sorted list. Adding Charlie, Alpha, Bravo makes the order of arrival
// differ from the order of names, so the two rules cannot be confused.
void NewestCurrentThenAlphabeticalFirst()
{
    CInterfaceDatabase master;
    CNamedImpl charlie("Charlie");
    CNamedImpl alpha("Alpha");
    CNamedImpl bravo("Bravo");
    std::vector<std::string> log;
    CLoggingHolder holder("IShell.Default", 4, &log, "h");
    master.AddHolder(&holder);

    master.AddImplementation(&charlie, "IShell.Default", 4);
    EXPECT_EQ(holder.Get(), &charlie);
    master.AddImplementation(&alpha, "IShell.Default", 4);
    EXPECT_EQ(holder.Get(), &alpha);
    master.AddImplementation(&bravo, "IShell.Default", 4);
    EXPECT_EQ(holder.Get(), &bravo); // the newest

    CInterfaceNameMgr* entry = master.FindEntry("IShell.Default");
    ASSERT_EQ(entry->m_Implementations.GetCount(), 3);
    EXPECT_EQ(entry->m_Implementations.Get(0), &alpha);
    EXPECT_EQ(entry->m_Implementations.Get(1), &bravo);
    EXPECT_EQ(entry->m_Implementations.Get(2), &charlie);

    // Bravo was current, so a replacement is needed. Alpha and Charlie remain, and Alpha is at
    // index 0.
    master.RemoveImplementation(&bravo, "IShell.Default");
    EXPECT_EQ(holder.Get(), &alpha); // the alphabetically first remaining
    master.RemoveImplementation(&charlie, "IShell.Default"); // not current: no change
    EXPECT_EQ(holder.Get(), &alpha);
    master.RemoveImplementation(&charlie, "IShell.Default"); // no longer there: nothing
    master.RemoveImplementation(&alpha, "IShell.Default");
    EXPECT_EQ(holder.Get(), nullptr);
    master.RemoveHolder(&holder);
    // With no implementation and no holder left, the entry itself is dropped.
    EXPECT_EQ(master.FindEntry("IShell.Default"), nullptr);
}

void EmptiedLocalDatabaseIsDeletedAndMadeAnew()
{
    ModuleInterfaceState::AddRef(); // keeps the module record alive throughout
    ModuleInterfaceState* state = ModuleInterfaceState::Get();
    CNamedImpl handle("CInstanceHandleServer");
    RegisterImplementation(&handle, "IInstanceHandleServer.Default", 1);
    ASSERT_NE(state->m_LocalDatabase.Get(), nullptr);
    EXPECT_EQ(state->m_LocalDatabase.Get()->FindCurrent("IInstanceHandleServer.Default"), &handle);

    // This takes out the only entry, so the local database is deleted and both pointers to it are
    // nulled. Reading them through state is still valid because of the reference taken above.
    UnregisterImplementation(&handle, "IInstanceHandleServer.Default");
    EXPECT_EQ(state->m_LocalDatabase.Get(), nullptr);
    EXPECT_EQ(state->m_CurrentDatabase.Get(), nullptr);

    RegisterImplementation(&handle, "IInstanceHandleServer.Default", 1);
    ASSERT_NE(state->m_LocalDatabase.Get(), nullptr);
    // One entry shows that the new database starts empty and carries nothing over from the deleted
    // one.
    EXPECT_EQ(state->m_LocalDatabase.Get()->GetEntryCount(), 1);
    UnregisterImplementation(&handle, "IInstanceHandleServer.Default");
    UnregisterImplementation(&handle, "IInstanceHandleServer.Default"); // no database: nothing
    // Pairs with the AddRef at the top; without it the record would remain and ExpectStateFreed
    // would fail.
    ModuleInterfaceState::Release();
}

void MasterEmptiedByTheModuleIsNotDeleted()
{
    CInterfaceDatabase master;
    CNamedImpl handle("CInstanceHandleServer");
    {
        // The publisher registers on construction and withdraws when the block ends. By then its
        // entry has moved to the master, so the withdrawal has to happen there.
        CImplementationPublisher publisher(&handle, "IInstanceHandleServer.Default", 1);
        BindMasterDatabase(&master);
        EXPECT_EQ(master.FindCurrent("IInstanceHandleServer.Default"), &handle);
    }
    // The module took out everything it had put in; the master is the
    // engine's and stays usable.
    EXPECT_TRUE(master.IsEmpty());
    // The master is a local variable here, so a delete by the module would be undefined behaviour.
    // Using it again shows it still works after being emptied.
    master.AddImplementation(&handle, "X.Default", 1);
    EXPECT_EQ(master.FindCurrent("X.Default"), &handle);
    master.RemoveImplementation(&handle, "X.Default");
}

void SecondOrOwnMasterIsIgnored()
{
    CInterfaceDatabase master;
    CInterfaceDatabase other;
    CNamedImpl server("CLTServer");
    // Only the second master has a matching server. If it were bound by mistake, the pointer would
    // be filled, so the null check at the end of the block covers that too.
    other.AddImplementation(&server, "ILTServer.Default", 404);
    IFoo* pointer = nullptr;
    {
        CAPIHolder<IFoo> holder("ILTServer.Default", &pointer, 404);
        ModuleInterfaceState* state = ModuleInterfaceState::Peek();
        BindMasterDatabase(state->m_LocalDatabase.Get()); // its own local database
        EXPECT_EQ(state->m_MasterDatabase.Get(), nullptr);
        BindMasterDatabase(nullptr);
        EXPECT_EQ(state->m_MasterDatabase.Get(), nullptr);
        // The refused calls above left the master unset, so this one is still accepted as the
        // first.
        BindMasterDatabase(&master);
        BindMasterDatabase(&other); // a second master
        EXPECT_EQ(state->m_MasterDatabase.Get(), &master);
        EXPECT_EQ(pointer, nullptr);
    }
    other.RemoveImplementation(&server, "ILTServer.Default");
}

void NullArgumentsAreIgnored()
{
    CInterfaceDatabase master;
    master.AddHolder(nullptr);
    master.AddImplementation(nullptr, "A", 1);
    master.AddSelector(nullptr);
    master.RemoveHolder(nullptr);
    master.RemoveImplementation(nullptr, "A");
    master.MergeFrom(nullptr);
    RegisterHolder(nullptr);
    RegisterImplementation(nullptr, "A", 1);
    UnregisterHolder(nullptr);
    EXPECT_TRUE(master.IsEmpty());
    EXPECT_EQ(master.IsActiveSelector(nullptr), 0);
    // Nothing was registered, so no module record holds a database.
    if (ModuleInterfaceState* state = ModuleInterfaceState::Peek()) {
        EXPECT_EQ(state->m_LocalDatabase.Get(), nullptr);
        // A record may exist here with nobody holding a reference to it. Taking one and giving it
        // back lets it be freed before ExpectStateFreed looks.
        ModuleInterfaceState::AddRef();
        ModuleInterfaceState::Release();
    }
}

// Follows selectors through the move to the master and covers the answers of IsActiveSelector: 2
// when no entry has the selector's name, 3 when the entry has no selectors, 4 when the selector is
// not the last one, and otherwise the selector's own result, here 9.
void SelectorsMoveAndDecide()
{
    CInterfaceDatabase master;
    CRecordingSelector selector("IShell.Default", 4);
    CRecordingSelector second("IShell.Default", 4);
    CRecordingSelector stranger("IOther.Default", 4);
    CNamedImpl alpha("Alpha");
    CNamedImpl bravo("Bravo");
    {
        CImplementationPublisher publisher(&bravo, "IShell.Default", 4);
        RegisterSelector(&selector);
        BindMasterDatabase(&master);
        // Attached locally, attached again when moved, then told of the
        // implementation moved after it.
        EXPECT_EQ(selector.m_Log, (std::vector<std::string>{"select", "select", "added Bravo"}));
        EXPECT_EQ(master.IsActiveSelector(&selector), 9);
        EXPECT_EQ(master.IsActiveSelector(&stranger), 2);
        master.AddSelector(&second);
        EXPECT_EQ(master.IsActiveSelector(&selector), 4); // not the last one

        // The last selector decides on additions and hears of removals.
        master.AddImplementation(&alpha, "IShell.Default", 4);
        EXPECT_EQ(second.m_Log.back(), "added Alpha");
        EXPECT_EQ(master.FindCurrent("IShell.Default"), &alpha);
        master.RemoveImplementation(&alpha, "IShell.Default");
        EXPECT_EQ(second.m_Log.back(), "removed Alpha");
        // The selector only logs removals and sets nothing, so the entry itself falls back to the
        // remaining implementation.
        EXPECT_EQ(master.FindCurrent("IShell.Default"), &bravo);
        master.RemoveSelector(&second);
        // The module's own call reaches the same entry as the direct one above, because the master
        // is now its current database.
        UnregisterSelector(&selector);
        CInterfaceNameMgr* entry = master.FindEntry("IShell.Default");
        // The entry outlives its selectors because the publisher's Bravo is still in it.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->m_Selectors.GetCount(), 0);
        master.AddSelector(&stranger);
        master.RemoveSelector(&stranger);
        EXPECT_EQ(master.IsActiveSelector(&second), 3); // the entry has none left
    }
    EXPECT_TRUE(master.IsEmpty());
}

struct BindingCase {
    const char* name;
    void (*run)();
};

// A scenario runs only if it is listed here. The text becomes part of the test name, so it must be
// unique and use only characters GoogleTest accepts there.
const BindingCase kBindingCases[] = {
    {"HolderBeforeMaster", HolderBeforeMaster},
    {"HolderAfterMaster", HolderAfterMaster},
    {"TwoHoldersShareAndClearLastFirst", TwoHoldersShareAndClearLastFirst},
    {"VersionMismatchRecordedOnce", VersionMismatchRecordedOnce},
    {"NewestCurrentThenAlphabeticalFirst", NewestCurrentThenAlphabeticalFirst},
    {"EmptiedLocalDatabaseIsDeletedAndMadeAnew", EmptiedLocalDatabaseIsDeletedAndMadeAnew},
    {"MasterEmptiedByTheModuleIsNotDeleted", MasterEmptiedByTheModuleIsNotDeleted},
    {"SecondOrOwnMasterIsIgnored", SecondOrOwnMasterIsIgnored},
    {"NullArgumentsAreIgnored", NullArgumentsAreIgnored},
    {"SelectorsMoveAndDecide", SelectorsMoveAndDecide},
};

// GoogleTest finds this by argument lookup and shows the case name instead of the raw bytes of the
// struct.
void PrintTo(const BindingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModuleBinding : public testing::TestWithParam<BindingCase> {};

TEST_P(ModuleBinding, Behaves)
{
    // Stops at once if an earlier test left a record behind, since the scenarios count on starting
    // without one.
    ASSERT_EQ(ModuleInterfaceState::Peek(), nullptr);
    // A failed ASSERT inside a scenario returns from that function only, so the check below still
    // runs.
    GetParam().run();
    ExpectStateFreed();
}

INSTANTIATE_TEST_SUITE_P(Cases, ModuleBinding, testing::ValuesIn(kBindingCases),
                         [](const testing::TestParamInfo<BindingCase>& info) { return std::string(info.param.name); });

// --- the name search ---------------------------------------------------------

int32_t CompareText(const void* key, const void* element)
{
    const int result = std::strcmp(static_cast<const char*>(key), static_cast<const char*>(element));
    // strcmp promises only the sign of its result, so it is mapped to the three constants. The key
    // comes first; swapping the arguments would reverse the order.
    return result < 0 ? kCompareBefore : (result == 0 ? kCompareEqual : kCompareAfter);
}

class NameSearch : public testing::TestWithParam<int> {};

TEST_P(NameSearch, FindsEveryNameAndMissesEveryGap)
{
    const int count = GetParam();
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char name[16];
        // Zero padding keeps text order equal to number order, so names[i] is also the expected
        // index. Three names give name001, name003, name005.
        std::snprintf(name, sizeof(name), "name%03d", i * 2 + 1); // odd numbers: gaps between
        names.push_back(name);
    }
    CInterfacePtrArray array;
    std::vector<std::string> shuffled = names;
    std::reverse(shuffled.begin(), shuffled.end());
    // The array keeps pointers into these strings, so the loop must go by reference and shuffled
    // must stay alive and unchanged while the array is used. Going from last to first makes each
    // insertion land in front of the earlier ones.
    for (std::string& name : shuffled)
        array.InsertSorted(name.data(), name.c_str(), CompareText);
    ASSERT_EQ(array.GetCount(), count);

    for (int i = 0; i < count; ++i) {
        EXPECT_STREQ(static_cast<const char*>(array.Get(i)), names[i].c_str());
        EXPECT_EQ(array.Find(names[i].c_str(), CompareText), i) << names[i];
    }
    // There is one more gap than there are names, because the ends count too: for 5 names the
    // misses run from name000, before the first, to name010, after the last.
    for (int i = 0; i <= count; ++i) {
        char gap[16];
        std::snprintf(gap, sizeof(gap), "name%03d", i * 2);
        EXPECT_EQ(array.Find(gap, CompareText), -1) << gap;
    }
    EXPECT_EQ(array.Find("zzz", CompareText), -1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, NameSearch, testing::Values(1, 5, 6, 40));

TEST(InterfacePtrArray, GrowsByDoublingAndRemovesBothWays)
{
    CInterfacePtrArray array;
    EXPECT_EQ(array.GetCapacity(), 1u);
    int items[5] = {};
    for (int& item : items)
        array.Append(&item);
    // Five appends take the capacity from 1 through 2 and 4 to 8.
    EXPECT_EQ(array.GetCapacity(), 8u);
    array.RemoveAt(1); // 0 2 3 4
    EXPECT_EQ(array.Get(1), &items[2]);
    // The last item fills the hole instead of the rest moving down, so the order changes.
    array.RemoveAtUnordered(0); // 4 2 3
    EXPECT_EQ(array.Get(0), &items[4]);
    EXPECT_EQ(array.GetCount(), 3);
    array.InsertAt(1, &items[0]); // 4 0 2 3
    EXPECT_EQ(array.IndexOf(&items[0]), 1);
    array.RemoveAt(7); // out of range: nothing
    EXPECT_EQ(array.GetCount(), 4);
    EXPECT_EQ(array.Get(-1), nullptr);
}

} // namespace
