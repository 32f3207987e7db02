// The guide's trigger points and check points. An event is a type, two
// 32-bit values and an optional text. A trigger point asks the server to
// offer every guide of the data table whose trigger matches the event; a
// check point reports every open check of an active guide that the event
// satisfies. The server answers both with guide updates.
#pragma once

#include <cstdint>

struct GuideEntry;
struct GuideTemplate;

class ITriggerPoint {
public:
    ITriggerPoint() = default;
    explicit ITriggerPoint(int32_t type) : m_nType(type) {}
    virtual ~ITriggerPoint() = default;
    ITriggerPoint(const ITriggerPoint&) = delete;
    ITriggerPoint& operator=(const ITriggerPoint&) = delete;

    virtual bool IsTriggerType(int32_t type) = 0;
    // 1; 0 when the data tables or the guide spec are missing.
    virtual int Trigger(uint32_t p1, uint32_t p2, const char* text) = 0;

    int32_t m_nType = 0;
};

class CDefaultTriggerPoint : public ITriggerPoint {
public:
    explicit CDefaultTriggerPoint(int32_t type) : ITriggerPoint(type) {}

    bool IsTriggerType(int32_t type) override { return type == m_nType; }
    int Trigger(uint32_t p1, uint32_t p2, const char* text) override;
};

class ITriggerCheckPoint {
public:
    ITriggerCheckPoint() = default;
    explicit ITriggerCheckPoint(int32_t type) : m_nType(type) {}
    virtual ~ITriggerCheckPoint() = default;
    ITriggerCheckPoint(const ITriggerCheckPoint&) = delete;
    ITriggerCheckPoint& operator=(const ITriggerCheckPoint&) = delete;

    virtual bool IsTriggerType(int32_t type) = 0;
    virtual int Trigger(uint32_t p1, uint32_t p2, const char* text) = 0;
    // Whether the event passes check index (0..3) of the guide.
    virtual bool Check(const GuideEntry& entry, uint32_t index, uint32_t p1, uint32_t p2, const char* text) = 0;

    int32_t m_nType = 0;
};

class CDefaultTriggerCheckPoint : public ITriggerCheckPoint {
public:
    explicit CDefaultTriggerCheckPoint(int32_t type) : ITriggerCheckPoint(type) {}

    bool IsTriggerType(int32_t type) override { return type == m_nType; }
    int Trigger(uint32_t p1, uint32_t p2, const char* text) override;
    // Always passes.
    bool Check(const GuideEntry& entry, uint32_t index, uint32_t p1, uint32_t p2, const char* text) override;
    // The parameters of check index (0..3) of the template: 0 and an empty
    // text for another index or a null template.
    virtual int32_t GetCheckParamA(const GuideTemplate* guide, uint32_t index);
    virtual const char* GetCheckParamB(const GuideTemplate* guide, uint32_t index);

protected:
    // The template of the entry's guide, or null.
    static const GuideTemplate* FindTemplate(const GuideEntry& entry);
};

// Type 3: an item was equipped (p1 its template id); passes when the item's
// equip slot is the check's first parameter.
class CEquipTriggerCheckPoint : public CDefaultTriggerCheckPoint {
public:
    static constexpr int32_t kType = 3;
    CEquipTriggerCheckPoint() : CDefaultTriggerCheckPoint(kType) {}
    bool Check(const GuideEntry& entry, uint32_t index, uint32_t p1, uint32_t p2, const char* text) override;
};

// Type 20: a window was shown ("1") or hidden ("0"); p1 is its id.
class CGuiTriggerCheckPoint : public CDefaultTriggerCheckPoint {
public:
    static constexpr int32_t kType = 20;
    CGuiTriggerCheckPoint() : CDefaultTriggerCheckPoint(kType) {}
    bool Check(const GuideEntry& entry, uint32_t index, uint32_t p1, uint32_t p2, const char* text) override;
};

// Type 21: a key was pressed (p1 its character); the check's text lists the
// keys that pass, separated by commas, in either case.
class CWasdTriggerCheckPoint : public CDefaultTriggerCheckPoint {
public:
    static constexpr int32_t kType = 21;
    CWasdTriggerCheckPoint() : CDefaultTriggerCheckPoint(kType) {}
    bool Check(const GuideEntry& entry, uint32_t index, uint32_t p1, uint32_t p2, const char* text) override;
};

// Type 22: a mouse action (p1 its kind).
class CMouseTriggerCheckPoint : public CDefaultTriggerCheckPoint {
public:
    static constexpr int32_t kType = 22;
    CMouseTriggerCheckPoint() : CDefaultTriggerCheckPoint(kType) {}
    bool Check(const GuideEntry& entry, uint32_t index, uint32_t p1, uint32_t p2, const char* text) override;
};

// Type 24: an icon was used; passes for any guide that has a template.
class CIconTriggerCheckPoint : public CDefaultTriggerCheckPoint {
public:
    static constexpr int32_t kType = 24;
    CIconTriggerCheckPoint() : CDefaultTriggerCheckPoint(kType) {}
    bool Check(const GuideEntry& entry, uint32_t index, uint32_t p1, uint32_t p2, const char* text) override;
};
