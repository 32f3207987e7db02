// AI volumes, their neighbour records, the volume and region managers, and
// the volume path planner.
#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "AIPathPlanner.h"
#include "AIVolumeMgr.h"
#include "LiteObjectMgr.h"
#include "MovementTestSupport.h"

namespace {

// Drives the volume code through a test engine: volumes and regions are created as world objects,
// the planner's Init gathers them and builds the neighbour records, and the checks then read
// records, paths, console lines and the debug log. The fixture holds the lite object manager and
// the planner that the tests share. Objects must exist before Init, and those made later need
// another Init. GetVolume's index follows the order of creation, which is why tests address
// volumes by number.
class AIVolumeTest : public MovementTest {
protected:
    void SetUp() override
    {
        MovementTest::SetUp();
        // The global manager is set before the planner is made, so code run by the planner's
        // constructor already finds it.
        SetLiteObjectMgr(&m_Lites);
        m_pPlanner = std::make_unique<CAIPathPlanner>();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the planner goes while the manager is still installed, and the
        // global pointer is cleared before m_Lites, which it points at, is destroyed with the
        // fixture.
        m_pPlanner.reset();
        SetLiteObjectMgr(nullptr);
        MovementTest::TearDown();
    }

    // A volume of the class made from a world file's properties; box x
    // from 'min' to 'max'.
    AIVolume* Volume(const char* name, const LTVector& min, const LTVector& max, const char* className = "AIVolumeFly",
                     std::vector<CWorldProp> extra = {})
    {
        // Pos is the centre and Dims are half sizes, so the corners have to be converted: x from
        // 100 to 200 gives a Pos of 150 and a Dims of 50.
        std::vector<CWorldProp> props{
            CWorldProp::Text("Name", name),
            CWorldProp::Vector("Pos", LTVector((min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2)),
            CWorldProp::Vector("Dims", LTVector((max.x - min.x) / 2, (max.y - min.y) / 2, (max.z - min.z) / 2))};
        // Extra properties follow the three basic ones; the region test uses this to pass
        // "Region".
        props.insert(props.end(), extra.begin(), extra.end());
        // The result is null when the created object is not an AIVolume, so a wrong class name
        // shows up as a null pointer here.
        return dynamic_cast<AIVolume*>(m_Engine.CreateWorldObject(className, props));
    }
    // Counts lines, not occurrences: a line holding the text twice still counts once. Lines are
    // those gathered since the console was last cleared, so a second Init adds to the count of the
    // first.
    size_t ConsoleCount(const std::string& text) const
    {
        size_t count = 0;
        for (const std::string& line : m_Engine.GetConsoleLines())
            if (line.find(text) != std::string::npos)
                ++count;
        return count;
    }
    std::string DebugLog() const
    {
        // A log that does not exist leaves the stream empty and yields an empty string, so a
        // search for an expected message then fails at the caller's check.
        std::ifstream file(m_Folder.Root() + "/DebugMsg.log");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // The manager is reached through the planner, so the reference must not be used after
    // m_pPlanner is reset.
    CAIVolumeMgr& Volumes() { return *m_pPlanner->GetVolumeMgr(); }

    CLiteObjectMgr m_Lites;
    // Declared after m_Lites, so it is destroyed first even if TearDown has not reset it.
    std::unique_ptr<CAIPathPlanner> m_pPlanner;
};

// Rounding happens on the half size and the warning reports twice the rounded value, so 0.2 units
// of input decide between a quiet volume and a warned one.
TEST_F(AIVolumeTest, DimsAreRoundedAndNarrowVolumesWarnWithTheirFullWidth)
{
    const auto make = [&](const char* name, float x) {
        return dynamic_cast<AIVolume*>(m_Engine.CreateWorldObject(
            "AIVolume", {CWorldProp::Text("Name", name), CWorldProp::Vector("Dims", LTVector(x, 10.0f, 30.0f))}));
    };
    // 23.6 rounds to 24, a full width of 48, which is just enough; 23.4 rounds to 23, a full width
    // of 46, which is reported.
    AIVolume* wide = make("wide", 23.6f);
    AIVolume* narrow = make("narrow", 23.4f);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(wide->GetDims(), LTVector(24, 10, 30));
    EXPECT_EQ(narrow->GetDims(), LTVector(23, 10, 30));
    // The width warning is looked for after Init, while the rounded Dims can be read as soon as
    // the object is made.
    m_pPlanner->Init();
    EXPECT_EQ(ConsoleCount("WARNING: Volume \"narrow\" is only 46 units wide/x (should be at least 48)"), 1u);
    EXPECT_EQ(ConsoleCount("\"wide\""), 0u);
}

// Two cubes share the plane x = 100 over 100 units of z. With 48 units to a slot, 100 holds two
// whole slots and 4 units are left over.
TEST_F(AIVolumeTest, AHundredUnitConnectionHasTwoSlotsAndSixtyUnitsPreferSlotOne)
{
    Volume("a", LTVector(0, 0, 0), LTVector(100, 100, 100));
    Volume("b", LTVector(100, 0, 0), LTVector(200, 100, 100));
    m_pPlanner->Init();
    AIVolume* a = Volumes().GetVolume(0);
    ASSERT_EQ(a->GetNeighborCount(), 1);
    // Taken by reference, since ReserveSlot changes the record's slot usage and the later calls
    // must see it.
    AIVolumeNeighbor& record = *a->GetNeighbor(0);
    EXPECT_EQ(record.m_nSlots, 2);
    EXPECT_EQ(record.m_End1, LTVector(100, 50, 100));
    EXPECT_EQ(record.m_End2, LTVector(100, 50, 0));
    // The normal points from the neighbour back into the volume that owns the record: a lies on
    // the lower x side of b, hence -1 on x.
    EXPECT_EQ(record.m_Normal, LTVector(-1, 0, 0));
    EXPECT_EQ(record.m_nAxis, 0);
    EXPECT_EQ(record.m_nSide, 1);
    bool preferred = false;
    // Slots are counted from end 1 at z = 100, so z = 40 is 60 units along and 60 / 48 falls in
    // slot 1. The flag reports whether the slot handed out is the one the position asks for.
    EXPECT_EQ(record.ReserveSlot(LTVector(100, 50, 40), preferred), 1); // 60 units from end 1
    EXPECT_TRUE(preferred);
    // Taken: the next asks settle on the other slot.
    EXPECT_EQ(record.ReserveSlot(LTVector(100, 50, 40), preferred), 0);
    EXPECT_FALSE(preferred);
    // Slot 1 begins 48 units from end 1 and its centre lies 24 further on: 100 - 48 - 24 = 28.
    EXPECT_EQ(record.GetSlotCentre(1), LTVector(100, 50, 28));
}

// A connection one unit short of a slot gives neither volume a record, and each of the two writes
// its own message with its own name first.
TEST_F(AIVolumeTest, AFortySevenUnitConnectionIsLoggedOncePerVolumeThatTriesIt)
{
    // They meet along x = 100 from z = 53 to z = 100.
    Volume("V", LTVector(0, 0, 0), LTVector(100, 100, 100));
    // Starting at z = 53 leaves 100 - 53 = 47 units in common; starting at 52 would leave 48, a
    // full slot.
    Volume("O", LTVector(100, 0, 53), LTVector(200, 100, 153));
    m_pPlanner->Init();
    EXPECT_EQ(Volumes().GetVolume(0)->GetNeighborCount(), 0);
    EXPECT_EQ(Volumes().GetVolume(1)->GetNeighborCount(), 0);
    const std::string log = DebugLog();
    // The search proves that the message is present in each direction, not how many times it was
    // written.
    EXPECT_NE(log.find("Volume has Invalid Neighbor V -> O. Connection < 48 units!"), std::string::npos);
    EXPECT_NE(log.find("Volume has Invalid Neighbor O -> V. Connection < 48 units!"), std::string::npos);
}

// The hub's side is 2000 units long and each spoke takes 100 of it, well over a slot, so only the
// cap of 16 can drop a spoke. Four are left over, yet the hub warns once.
TEST_F(AIVolumeTest, TwentyTouchingVolumesKeepSixteenAndWarnOnce)
{
    // Created first so that it is volume 0 below.
    Volume("hub", LTVector(0, 0, 0), LTVector(2000, 100, 100));
    for (int i = 0; i < 20; ++i) {
        const std::string name = "spoke" + std::to_string(i);
        Volume(name.c_str(), LTVector(float(i * 100), 0, 100), LTVector(float(i * 100 + 100), 100, 200));
    }
    m_pPlanner->Init();
    EXPECT_EQ(Volumes().GetVolume(0)->GetNeighborCount(), 16);
    EXPECT_EQ(ConsoleCount("WARNING: Volume 'hub' has exceeded the max (16) number of neighboring volumes!!!!"), 1u);
}

// The records of a start-up over a crowded random field, each volume
// against the whole list: boxes of many sizes, overlapping or a few units
// apart, at different heights, both kinds, and long strips across the field.
TEST_F(AIVolumeTest, NeighbourRecordsOfARandomFieldMatchAWalkOverTheWholeList)
{
    // The fixed seed repeats the same number sequence on each run, so a failing volume can be
    // found again by its name.
    std::mt19937 random(48);
    // Yields multiples of 10, so boxes often share exact faces and corners: step(3, 30) gives
    // sizes from 30 to 300.
    auto step = [&](int from, int to) { return float(std::uniform_int_distribution<int>(from, to)(random) * 10); };
    for (int i = 0; i < 2400; ++i) {
        const LTVector min(step(0, 400), step(0, 3), step(0, 400));
        // One box in 150 is a strip, 2000 to 4000 units long in x and 30 to 60 in z. As 150 is a
        // multiple of 5, the strips are of the plain kind, chosen by i % 5 below.
        const bool strip = i % 150 == 0;
        const LTVector size(strip ? step(200, 400) : step(3, 30), step(5, 20), strip ? step(3, 6) : step(3, 30));
        const LTVector max(min.x + size.x, min.y + size.y, min.z + size.z);
        Volume(("f" + std::to_string(i)).c_str(), min, max, i % 5 == 0 ? "AIVolume" : "AIVolumeFly");
    }
    const char* kCapWarning = "number of neighboring volumes!!!!";
    m_pPlanner->Init();
    ASSERT_EQ(Volumes().GetVolumeCount(), 2400);
    // Taken before the second pass, which prints the warnings again.
    const size_t capWarnings = ConsoleCount(kCapWarning);

    // Holds plain copies of the fields to compare. The defaulted comparison is exact, so even a
    // last-bit difference in an end point fails the test.
    struct Record {
        AISpatialRepresentation* neighbor;
        LTVector end1, end2;
        int32_t slots, side;
        bool operator==(const Record&) const = default;
    };
    // Keeps the order of the records, so the comparison below also fails when the same neighbours
    // come in another order.
    auto recordsOf = [](AIVolume* volume) {
        std::vector<Record> records;
        for (const AIVolumeNeighbor& n : volume->GetNeighbors())
            records.push_back({n.m_pNeighbor, n.m_End1, n.m_End2, n.m_nSlots, n.m_nSide});
        return records;
    };
    size_t linked = 0;
    for (int32_t i = 0; i < Volumes().GetVolumeCount(); ++i) {
        AIVolume* volume = Volumes().GetVolume(i);
        // A copy is needed here because FindNeighbors works on the volume's own records, and a
        // reference would compare the new ones with themselves.
        const std::vector<Record> atStart = recordsOf(volume);
        linked += atStart.size();
        Volumes().FindNeighbors(volume);
        ASSERT_TRUE(atStart == recordsOf(volume)) << volume->GetName();
    }
    // The field is crowded enough to matter: many links and some volumes
    // over the cap, warned about the same way both times.
    EXPECT_GT(linked, 4000u);
    EXPECT_GT(capWarnings, 0u);
    // Start-up and the second pass each warn once for a volume over the cap, which makes twice the
    // first count.
    EXPECT_EQ(ConsoleCount(kCapWarning), 2 * capWarnings);
}

// The records of one volume as a walk over every volume of the list makes
// them: the touching volumes of its kind in list order, at most 16, less
// those meeting it only at a corner or over less than a slot.
static std::vector<AIVolumeNeighbor> AllPairsNeighbors(AIVolume* volume, const std::vector<AIVolume*>& all)
{
    // Touching volumes are gathered first and judged afterwards, because the cap applies to the
    // touching ones and not to the finished records.
    std::vector<AISpatialRepresentation*> touching;
    for (AIVolume* other : all) {
        if (other == volume || other->GetVolumeKind() != volume->GetVolumeKind() || !volume->IsTouching(other))
            continue;
        // Stops at the seventeenth touching volume. A contact dropped further down has already
        // used a place: 16 touching with 3 corner contacts leave at most 13 records.
        if (touching.size() == size_t(CAIVolumeMgr::kMaxNeighbors))
            break;
        touching.push_back(other);
    }
    std::vector<AIVolumeNeighbor> records;
    for (AISpatialRepresentation* other : touching) {
        // The shared length on each axis: zero where the boxes just meet, negative where a gap
        // lies between them.
        const float x = std::min(volume->MaxX(), other->MaxX()) - std::max(volume->MinX(), other->MinX());
        const float z = std::min(volume->MaxZ(), other->MaxZ()) - std::max(volume->MinZ(), other->MinZ());
        // A corner contact shares 0 on both axes and is skipped, while a face shared over 100
        // units gives 10000 and passes. A gap squares to a positive number too, so it can go on to
        // Init.
        if (x * x + z * z < 0.5f)
            continue;
        AIVolumeNeighbor record;
        // Init refuses a connection too short for a slot. It is the same Init that the real
        // records rest on, so the comparison tests which neighbours are chosen and in what order,
        // more than the geometry of a record.
        if (record.Init(volume, other))
            records.push_back(std::move(record));
    }
    return records;
}

// Start-up against the walk over the whole list, on a field of boxes at
// odd positions and sizes (both kinds, strips, a few that span the field,
// outliers far off and boxes lying just within or beyond touching reach).
TEST_F(AIVolumeTest, StartUpGivesTheNeighbourRecordsOfAWalkOverEveryPair)
{
    // A fixed seed again, but with real-valued positions, so exact contact is rare and the touch
    // distance matters.
    std::mt19937 random(4000);
    auto real = [&](float from, float to) { return std::uniform_real_distribution<float>(from, to)(random); };
    LTVector beforeMin, beforeMax;
    for (int i = 0; i < 3000; ++i) {
        LTVector min(real(0, 6000), real(0, 60), real(0, 6000));
        LTVector size(real(20, 200), real(40, 200), real(20, 200));
        // Eight boxes of the 3000, from i = 7 to i = 2807, get sides as long as half the field or
        // more.
        if (i % 400 == 7)
            size = LTVector(real(3000, 6000), 100, real(3000, 6000));
        else if (i % 97 == 3)
            size.x = real(1000, 2500);
        else if (i % 89 == 5)
            size.z = real(1000, 2500);
        // The two outliers lie 90000 units out on either side in x, which stretches the extent of
        // the whole field far beyond where the other boxes are.
        if (i == 11 || i == 2999)
            min = LTVector(i == 11 ? -90000.0f : 90000.0f, 0, real(0, 6000));
        // Only the position is replaced and the size stays random. The first match is i = 1, so
        // beforeMin and beforeMax are already set by then.
        if (i % 13 == 1) // beside the box before, a gap around the touch distance
            min = LTVector(beforeMax.x + real(20, 40), beforeMin.y, beforeMin.z + real(-50, 50));
        const LTVector max(min.x + size.x, min.y + size.y, min.z + size.z);
        beforeMin = min;
        beforeMax = max;
        Volume(("r" + std::to_string(i)).c_str(), min, max, i % 3 == 0 ? "AIVolume" : "AIVolumeFly");
    }
    m_pPlanner->Init();
    ASSERT_EQ(Volumes().GetVolumeCount(), 3000);
    std::vector<AIVolume*> all;
    for (int32_t i = 0; i < Volumes().GetVolumeCount(); ++i)
        all.push_back(Volumes().GetVolume(i));

    size_t linked = 0, full = 0;
    for (AIVolume* volume : all) {
        // Worked out afresh for each volume from the list in manager order, since the cap makes
        // the result depend on that order.
        const std::vector<AIVolumeNeighbor> expected = AllPairsNeighbors(volume, all);
        const std::vector<AIVolumeNeighbor>& records = volume->GetNeighbors();
        // Fatal, because the loop below indexes both lists by the same n.
        ASSERT_EQ(records.size(), expected.size()) << volume->GetName();
        for (size_t n = 0; n < records.size(); ++n) {
            const AIVolumeNeighbor& have = records[n];
            const AIVolumeNeighbor& want = expected[n];
            ASSERT_EQ(have.m_pNeighbor, want.m_pNeighbor) << volume->GetName() << " record " << n;
            EXPECT_EQ(have.m_End1, want.m_End1);
            EXPECT_EQ(have.m_End2, want.m_End2);
            EXPECT_EQ(have.m_nSlots, want.m_nSlots);
            EXPECT_EQ(have.m_nSide, want.m_nSide);
        }
        linked += records.size();
        // Counts from 12 records up rather than 16, as a volume that reached the cap may have lost
        // some places to corner or short contacts.
        full += records.size() >= 12 ? 1 : 0;
    }
    // Guards against a field so sparse that the comparisons above would pass on empty lists.
    EXPECT_GT(linked, 3000u);
    EXPECT_GT(full, 0u);
}

// The two volumes share a whole face, yet being of different kinds they get no records for each
// other.
TEST_F(AIVolumeTest, KindsAreKeptApartAndContainmentOfPlainVolumesIgnoresHeight)
{
    Volume("plain", LTVector(0, 0, 0), LTVector(100, 100, 100), "AIVolume");
    Volume("fly", LTVector(100, 0, 0), LTVector(200, 100, 100), "AIVolumeFly");
    m_pPlanner->Init();
    EXPECT_EQ(Volumes().GetVolume(0)->GetNeighborCount(), 0);
    const LTVector high(50, 5000, 50);
    // Kind 1 finds the plain volume at a height of 5000, far above its top at 100, since only x
    // and z count for it.
    EXPECT_EQ(Volumes().FindContainingVolume(high, 1), Volumes().GetVolume(0));
    // The fly volume does check height: y = 5000 misses it, and y = 50 at the same x and z finds
    // it.
    EXPECT_EQ(Volumes().FindContainingVolume(LTVector(150, 5000, 50), 512), nullptr);
    EXPECT_EQ(Volumes().FindContainingVolume(LTVector(150, 50, 50), 512), Volumes().GetVolume(1));
    // Neither volume is of kind 2, so a point inside the fly volume still finds nothing.
    EXPECT_EQ(Volumes().FindContainingVolume(LTVector(150, 50, 50), 2), nullptr);
    // A plain volume reports the largest 32-bit signed distance even for a point inside it.
    EXPECT_EQ(Volumes().GetVolume(0)->DistanceMeasure(LTVector(50, 50, 50)), 2147483647);
}

// The plain volume "far" lies closer to x = 30 than "right" does, 70 units against 90, so the
// searches for kind 512 also show that other kinds are passed over.
TEST_F(AIVolumeTest, TheNearestVolumeIsTheCloserOneAndTheFirstOnTies)
{
    Volume("left", LTVector(-200, 0, 0), LTVector(-100, 100, 100));
    Volume("right", LTVector(120, 0, 0), LTVector(220, 100, 100));
    Volume("far", LTVector(100, 0, 0), LTVector(110, 100, 100), "AIVolume");
    m_pPlanner->Init();
    EXPECT_EQ(Volumes().FindNearestVolume(LTVector(0, 50, 50), 512)->GetName(), std::string("left"));
    // At x = 10 both are 110 units away, and the one created first wins.
    EXPECT_EQ(Volumes().FindNearestVolume(LTVector(10, 50, 50), 512)->GetName(), std::string("left"));
    // At x = 30 "left" is 130 units away and "right" 90.
    EXPECT_EQ(Volumes().FindNearestVolume(LTVector(30, 50, 50), 512)->GetName(), std::string("right"));
    EXPECT_EQ(Volumes().FindNearestVolume(LTVector(30, 50, 50), 4), nullptr);
}

TEST_F(AIVolumeTest, RegionsAreCountedAndTheirBoxUnionsTheirVolumes)
{
    // Volumes join a region by giving its name in their "Region" property.
    m_Engine.CreateWorldObject("AIRegion", {CWorldProp::Text("Name", "zone")});
    Volume("a", LTVector(0, 0, 0), LTVector(100, 100, 100), "AIVolume", {CWorldProp::Text("Region", "zone")});
    Volume("b", LTVector(200, 0, 0), LTVector(300, 100, 100), "AIVolume", {CWorldProp::Text("Region", "zone")});
    // Comes after the objects are made and before Init, so the region and its volumes are ready
    // when the planner gathers them.
    m_Lites.NotifyAdded();
    m_pPlanner->Init();
    ASSERT_EQ(m_pPlanner->GetRegionMgr()->GetRegionCount(), 1);
    AIRegion* region = m_pPlanner->GetRegionMgr()->GetRegion(0);
    EXPECT_EQ(region->GetVolumes().size(), 2u);
    EXPECT_EQ(region->GetBoxMin().x, 0.0f);
    // The union runs from 0 to 300 and so takes in the empty stretch from 100 to 200 between the
    // two volumes.
    EXPECT_EQ(region->GetBoxMax().x, 300.0f);
    EXPECT_EQ(ConsoleCount("Added 1 regions"), 1u);
}

// With no regions the region manager stays uninitialised and silent; a second Init on the same
// planner picks up regions made since and reports their number.
TEST_F(AIVolumeTest, AWorldWithoutRegionsPrintsNothing)
{
    m_pPlanner->Init();
    EXPECT_FALSE(m_pPlanner->GetRegionMgr()->IsInitialised());
    EXPECT_EQ(ConsoleCount("regions"), 0u);
    for (int i = 0; i < 3; ++i)
        m_Engine.CreateWorldObject("AIRegion", {CWorldProp::Text("Name", ("r" + std::to_string(i)).c_str())});
    m_pPlanner->Init();
    EXPECT_EQ(ConsoleCount("Added 3 regions"), 1u);
}

// Saves, loads and saves again, then compares the two saved states; equal bits mean that what was
// written survived the load.
TEST_F(AIVolumeTest, VolumesAndTheManagerRoundTripThroughSaveAndLoadBitExact)
{
    Volume("a", LTVector(0, 0, 0), LTVector(100, 100, 100));
    Volume("b", LTVector(100, 0, 0), LTVector(200, 100, 100));
    m_pPlanner->Init();
    AIVolume* a = Volumes().GetVolume(0);
    bool preferred = false;
    // Takes slot 1, so that the saved usage differs from that of a fresh record and a load that
    // skipped it would be noticed.
    a->GetNeighbor(0)->ReserveSlot(LTVector(100, 50, 40), preferred);

    // Returns a reader holding one reference that the caller must release; the writer is let go
    // here once the reader exists.
    const auto save = [&](auto&& write) {
        IMessageWriter* writer = nullptr;
        Common()->CreateMessage(&writer);
        writer->AddRef();
        write(writer);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        writer->Release();
        return reader;
    };
    // Rewinds before and after reading, so a reader can be compared and still be loaded afterwards
    // from its start.
    const auto bytes = [&](IMessageReader* reader) {
        std::vector<uint32_t> words;
        reader->SeekTo(0);
        // The last word takes only the bits left: a state of 70 bits is read as 32, 32 and 6.
        for (uint32_t bit = 0; bit < reader->Size(); bit += 32)
            words.push_back(reader->ReadBits(std::min(32u, reader->Size() - bit)));
        reader->SeekTo(0);
        return words;
    };
    // The lite-object part reads 32 bits more than it writes: a word in
    // front keeps the two saves aligned.
    IMessageReader* first = save([&](IMessageWriter* w) {
        w->WriteBits(0, 32);
        a->SaveState(w);
    });
    AIVolumeFly copy;
    copy.LoadState(first);
    IMessageReader* second = save([&](IMessageWriter* w) {
        w->WriteBits(0, 32);
        copy.SaveState(w);
    });
    EXPECT_EQ(bytes(first), bytes(second));
    ASSERT_EQ(copy.GetNeighborCount(), 1);
    // The neighbour comes back as the very object the world holds, not as a copy of it.
    EXPECT_EQ(copy.GetNeighbor(0)->GetVolume(), Volumes().GetVolume(1));
    EXPECT_EQ(copy.GetNeighbor(0)->m_SlotUsage, std::vector<float>({0.0f, 1.0f}));

    // Must be saved before Term, as this state is what Load is given.
    IMessageReader* managerState = save([&](IMessageWriter* w) { Volumes().Save(w); });
    CAIVolumeMgr& manager = Volumes();
    manager.Term();
    manager.Load(managerState);
    EXPECT_TRUE(manager.IsInitialised());
    EXPECT_EQ(manager.GetVolume(1), Volumes().GetVolume(1));
    IMessageReader* again = save([&](IMessageWriter* w) { manager.Save(w); });
    EXPECT_EQ(bytes(managerState), bytes(again));
    // Gives back the one reference that save took on each of the four readers.
    for (IMessageReader* reader : {first, second, managerState, again})
        reader->Release();
}

// A saved state whose counts claim more neighbour records, or more slots,
// than the bits left can hold loads none of them: nothing is made from
// bits past the state's end.
TEST_F(AIVolumeTest, CountsBeyondWhatASavedStateHoldsLoadNothing)
{
    Volume("a", LTVector(0, 0, 0), LTVector(100, 100, 100));
    Volume("b", LTVector(100, 0, 0), LTVector(200, 100, 100));
    // Far from the others, so it has no neighbours and its state shows what is written around an
    // empty list.
    Volume("c", LTVector(5000, 0, 0), LTVector(5100, 100, 100));
    m_pPlanner->Init();
    AIVolume* a = Volumes().GetVolume(0);
    AIVolume* c = Volumes().GetVolume(2);
    ASSERT_EQ(a->GetNeighborCount(), 1);
    ASSERT_EQ(a->GetNeighbor(0)->m_nSlots, 2);
    ASSERT_EQ(c->GetNeighborCount(), 0);

    // The bits of one message as a list of single bits.
    using Bits = std::vector<uint8_t>;
    // Returns the state as single bits, which lets the test cut it up and change counts at
    // positions that need not fall on whole bytes.
    const auto saved = [&](AISpatialRepresentation* volume) {
        IMessageWriter* writer = nullptr;
        Common()->CreateMessage(&writer);
        writer->AddRef();
        // The lite-object part reads 32 bits more than it writes.
        writer->WriteBits(0, 32);
        // The qualified name bypasses the override of a derived class, so the state ends with the
        // neighbour records and nothing follows them.
        volume->AISpatialRepresentation::SaveState(writer);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        writer->Release();
        Bits bits;
        for (uint32_t i = 0; i < reader->Size(); ++i)
            bits.push_back(uint8_t(reader->ReadBits(1)));
        reader->Release();
        return bits;
    };
    // Lowest bit first, the order the message bits are handled in here: 2 becomes 0, 1 and then
    // thirty zeros.
    const auto word = [](uint32_t value) {
        Bits bits;
        for (int i = 0; i < 32; ++i)
            bits.push_back(uint8_t(value >> i & 1));
        return bits;
    };
    // Writes the bits into a new message, loads it into a new volume and returns the slot count of
    // each record, so an empty list means that no record was loaded.
    const auto load = [&](const Bits& bits) {
        IMessageWriter* writer = nullptr;
        Common()->CreateMessage(&writer);
        writer->AddRef();
        for (uint8_t bit : bits)
            writer->WriteBits(bit, 1);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        writer->Release();
        AIVolumeFly copy;
        copy.LoadState(reader);
        reader->Release();
        std::vector<int32_t> slots;
        for (int32_t i = 0; i < copy.GetNeighborCount(); ++i)
            slots.push_back(copy.GetNeighbor(i)->m_nSlots);
        return slots;
    };
    // c's state up to its count of 0, and a's one record with its two slots
    // (at 32 bits before the record's last 128: two slot words, axis, side).
    const Bits lone = saved(c);
    const Bits withRecord = saved(a);
    // Without this the cut below would start past the end of the longer state.
    ASSERT_GT(withRecord.size(), lone.size());
    // Drops the final count word of 0, so that another count can be put in its place.
    const Bits front(lone.begin(), lone.end() - 32);
    // What a's state has beyond the length of c's is its one record. This relies on the parts
    // before the records being equally long in both.
    const Bits record(withRecord.begin() + ptrdiff_t(lone.size()), withRecord.end());
    // Counted from the end: 128 bits for two slots, axis and side, then 32 for the count itself.
    const size_t slotCountAt = record.size() - 128 - 32;
    // Rebuilds a state from the common front, a chosen record count and the one real record with
    // its slot count overwritten. The bits behind the counts stay the same length whatever the
    // counts claim.
    const auto state = [&](uint32_t count, uint32_t slots) {
        Bits bits = front;
        const Bits c32 = word(count);
        bits.insert(bits.end(), c32.begin(), c32.end());
        Bits r = record;
        const Bits s32 = word(slots);
        std::copy(s32.begin(), s32.end(), r.begin() + ptrdiff_t(slotCountAt));
        bits.insert(bits.end(), r.begin(), r.end());
        return bits;
    };
    // 'loaded' lists the expected slot count per record: {} is no record at all, {0} is one record
    // without slots.
    const struct {
        uint32_t count;
        uint32_t slots;
        std::vector<int32_t> loaded;
    } cases[] = {
        {1, 2, {2}},          // as saved
        {2, 2, {}},           // one record's bits cannot hold two
        {1000, 2, {}},
        {0xFFFFFFFFu, 2, {}},
        {1, 5000, {0}},       // the record loads, its slots do not
        {1, 0xFFFFFFFFu, {0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.count << " records, " << k.slots << " slots");
        EXPECT_EQ(load(state(k.count, k.slots)), k.loaded);
    }
}

// The path is the start, then two waypoints for each of the two connections, then the goal: 1 + 2
// * 2 + 1 = 6.
TEST_F(AIVolumeTest, ThePlannerCrossesEachConnectionWithRisingIds)
{
    Volume("A", LTVector(0, 0, 0), LTVector(100, 100, 100));
    Volume("B", LTVector(100, 0, 0), LTVector(200, 100, 100));
    Volume("C", LTVector(200, 0, 0), LTVector(300, 100, 100));
    m_pPlanner->Init();
    CAIPath path(&m_Mover);
    const LTVector start(50, 50, 50), goal(250, 50, 50);
    ASSERT_EQ(m_pPlanner->FindPath(&m_Mover, start, goal, 1, &path, 512), 1);
    const auto& points = path.GetWaypoints();
    ASSERT_EQ(points.size(), 6u);
    const int32_t kinds[] = {2, 2, 20, 2, 20, 2};
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i]->m_nInstruction, kinds[i]) << i;
        // The first waypoint has none before it to compare with.
        if (i > 0) {
            EXPECT_EQ(points[i]->m_nId, points[i - 1]->m_nId + 1);
        }
    }
    EXPECT_EQ(points[0]->m_Position, start);
    EXPECT_EQ(points[1]->m_Position, LTVector(100, 50, 50)); // the connection's midpoint
    EXPECT_EQ(points[3]->m_Position, LTVector(200, 50, 50));
    EXPECT_EQ(points[5]->m_Position, goal);
    // The record from A's side of the first connection, on which the path holds its slot until it
    // is cleared.
    AIVolumeNeighbor* ab = Volumes().FindNeighborRecord(nullptr, Volumes().GetVolume(0), Volumes().GetVolume(1));
    EXPECT_EQ(ab->m_SlotUsage[size_t(points[2]->m_nSlot)], 1.0f);
    // Clearing gives the slots back and the waypoints to the factory.
    const size_t freeBefore = CAIClassFactory::GetInstance().GetFreeCount(CAIPathWaypoint::kClassId);
    path.Clear();
    // One slot was at 1.0 above, so a sum of 0 shows that Clear released it and left no other
    // taken.
    EXPECT_EQ(ab->m_SlotUsage[0] + ab->m_SlotUsage[1], 0.0f);
    EXPECT_EQ(CAIClassFactory::GetInstance().GetFreeCount(CAIPathWaypoint::kClassId), freeBefore + 6);
    EXPECT_TRUE(path.GetWaypoints().empty());
}

// Covers both ends of the range: start and goal in one volume, which needs no connection, and a
// world at the volume limit.
TEST_F(AIVolumeTest, OneVolumeGivesOneMoveAndTooManyVolumesWarnAndFail)
{
    Volume("only", LTVector(0, 0, 0), LTVector(100, 100, 100));
    m_pPlanner->Init();
    CAIPath path(&m_Mover);
    ASSERT_EQ(m_pPlanner->FindPath(&m_Mover, LTVector(10, 50, 10), LTVector(90, 50, 90), 1, &path, 512), 1);
    // Unlike a path over several volumes, this one has no waypoint for the start, just the goal.
    ASSERT_EQ(path.GetWaypoints().size(), 1u);
    EXPECT_EQ(path.GetWaypoints()[0]->m_Position, LTVector(90, 50, 90));

    // Starts at 1 because "only" already counts as one, so the total is exactly kMaxVolumes;
    // reaching the limit is enough to be refused.
    for (int i = 1; i < CAIPathPlanner::kMaxVolumes; ++i) {
        // Lays the volumes out in rows of 64 at a spacing of 200: i = 1 stands at x = 1200, z = 0
        // and i = 64 at x = 1000, z = 200. Being 50 wide they keep gaps of 150.
        const float x = float(1000 + (i % 64) * 200), z = float((i / 64) * 200);
        Volume(("v" + std::to_string(i)).c_str(), LTVector(x, 0, z), LTVector(x + 50, 100, z + 50));
    }
    // A second Init is needed for the planner to see the volumes added since the first.
    m_pPlanner->Init();
    EXPECT_EQ(m_pPlanner->FindPath(&m_Mover, LTVector(10, 50, 10), LTVector(1010, 50, 10), 1, &path, 512), 0);
    EXPECT_EQ(ConsoleCount("WARNING: **** Number of volumes exceed the max count (4096)!  No pathfinding possible! ****"),
              1u);
}

} // namespace
