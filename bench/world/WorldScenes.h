// The scenes the world benchmarks run: the world screen as at entry, and a
// busy world built from server messages; and a frame's floor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HUDDrawRecords.h"
#include "KyvEngine.h"
#include "WorldSession.h"

namespace worldbench {

// A frame's quads as the toolkit handed them to the engine, to be handed
// over again through the toolkit's draw calls (CHUDSystem::DrawRects,
// DrawTexturedRects, DrawTriangles) with nothing else.
class CFrameFloor {
public:
    void Add(const CRecordedDraw& draw);
    void Submit() const;
    size_t QuadCount() const { return m_Flat.size() + m_Quads.size() + m_Triangles.size(); }

private:
    struct Batch {
        EDrawKind kind;
        HTEXTURE texture;
        size_t first;
        size_t count;
    };
    std::vector<Batch> m_Batches;
    std::vector<HUDFlatQuad> m_Flat;
    std::vector<float> m_FlatDepths;
    std::vector<HUDTexturedQuad> m_Quads;
    std::vector<float> m_QuadDepths;
    std::vector<HUDTriangle> m_Triangles;
    std::vector<float> m_TriangleDepths;
};

class CWorldScene {
public:
    explicit CWorldScene(CWorldSession::EStart start = CWorldSession::kEnterWorld) : m_Session(start) {}
    virtual ~CWorldScene() = default;

    bool Ready() const { return m_Why.empty() && m_Session.Ready(); }
    const std::string& Why() const { return m_Why.empty() ? m_Session.Why() : m_Why; }
    CWorldSession& Session() { return m_Session; }

    // Around each measured frame: what arrives before it, what the servers
    // would drop after it.
    virtual void BeforeFrame() {}
    virtual void AfterFrame() { m_Session.DropSent(); }
    // One frame drawn with the engine keeping its primitives: its floor.
    CFrameFloor RecordFloor();

protected:
    CWorldSession m_Session;
    std::string m_Why;
};

// The world screen as at entry.
class CSteadyScene final : public CWorldScene {
public:
    // One-second frames of warm-up past the server list's five-minute
    // refresh.
    static constexpr uint32_t kFirstMinutesFrames = 5 * 60 + 1;
    CSteadyScene();
};

// 300 other players and 300 NPCs in view, chat, bag, shortcut bar, quests
// and six windows open; the server's messages arrive on a one-second cycle.
class CBusyScene final : public CWorldScene {
public:
    static constexpr uint32_t kPlayers = 300;
    static constexpr uint32_t kNpcs = 300;
    static constexpr uint32_t kCycleFrames = 60;
    // A chat line every this many frames, of this many milliseconds.
    static constexpr uint32_t kChatEvery = 3;
    static constexpr uint32_t kFrameMs = 16;

    static constexpr uint32_t kFirstPlayer = 20000;

    CBusyScene();
    void BeforeFrame() override;
    // The players and NPCs whose anchor the name plates would draw.
    size_t CountInView() const;

private:
    LTVector Place(uint32_t index) const;
    void Populate();
    void OpenWindows();
    void Refill(uint32_t round);
    LTVector m_Origin;
    LTVector m_Forward;
    LTVector m_Right;
    uint32_t m_nFrame = 0;
    uint32_t m_nChatLine = 0;
    uint32_t m_nRound = 0;
};

} // namespace worldbench
