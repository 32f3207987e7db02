// One buff of one game object: the server's buff record and what the module
// keeps beside it (when it arrived, and the templates of the buff).
#pragma once

#include <cstddef>
#include <cstdint>

struct BuffTemplate;
struct BuffPresent;
struct BuffStateEntry;

// The buff record of the wire messages (37 bytes on the wire).
struct BUFF_ENTRY {
    // 1 or 2: add the buff (or refresh it); 3: remove it; others: no change.
    uint8_t byOperation = 0;
    uint32_t nBuffId = 0;
    // Milliseconds the buff still lasts, as the server counted them.
    int32_t nRemainTime = 0;
    // How many times the buff is stacked; its description multiplies the
    // effect value by it.
    int32_t nStackCount = 0;
    uint32_t dwUnplaced5 = 0;
    // The live effect value and the live values of effects A to D.
    float fEffectValue = 0.0f;
    float fEffectA = 0.0f;
    float fEffectB = 0.0f;
    float fEffectC = 0.0f;
    float fEffectD = 0.0f;

    BUFF_ENTRY() = default;
    explicit BUFF_ENTRY(const BuffStateEntry& wire);
};

static_assert(offsetof(BUFF_ENTRY, nBuffId) == 4);
static_assert(offsetof(BUFF_ENTRY, nRemainTime) == 8);
static_assert(offsetof(BUFF_ENTRY, nStackCount) == 12);
static_assert(offsetof(BUFF_ENTRY, dwUnplaced5) == 16);
static_assert(offsetof(BUFF_ENTRY, fEffectValue) == 20);
static_assert(offsetof(BUFF_ENTRY, fEffectD) == 36);
static_assert(sizeof(BUFF_ENTRY) == 40);

class CBuffInfo : public BUFF_ENTRY {
public:
    // Copies the entry, starts its time now and looks its templates up.
    explicit CBuffInfo(const BUFF_ENTRY& entry);
    virtual ~CBuffInfo() = default;
    CBuffInfo(const CBuffInfo&) = default;
    CBuffInfo& operator=(const CBuffInfo&) = default;

    // Whole seconds left: remaining x 0.001 minus the seconds since the
    // start, truncated toward zero; negative once run out.
    virtual int32_t GetRemainingTime() const;
    virtual const BuffTemplate* GetBuffTemplate() const { return m_pTemplate; }
    // 1 unless the template's persist time is -1 (no template: 1).
    virtual int32_t IsTimed() const;

    // Takes all ten entry fields and looks the templates up again.
    void Assign(const BUFF_ENTRY& entry);
    void RestartTime();

    const BuffPresent* GetBuffPresent() const { return m_pPresent; }
    uint32_t GetStartTick() const { return m_nStartTick; }

private:
    void LookUpTemplates();

    uint32_t m_nStartTick = 0;
    const BuffTemplate* m_pTemplate = nullptr;
    const BuffPresent* m_pPresent = nullptr;
};
