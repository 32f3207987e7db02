// The material mixing spec: the learned mixing formulas and the pages they
// open for the artisan kind practised, and the mixing requests.
#pragma once

#include "ArtisanFormulaBook.h"
#include "DataObject.h"

#include <cstdint>
#include <span>

struct SpellBookRecord;

class CMakeMaterialSpec : public CDataObject {
public:
    static constexpr uint32_t kFormulaType = 0;

    CMakeMaterialSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Empties the formulas and pages and forgets the artisan kind.
    void Reset() override;
    void Clear() override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    virtual const ArtisanFormulaMap& GetKindFormulas();
    // Null while no artisan kind is practised.
    virtual const SpellBookRecord* GetArtisanSpell();
    virtual bool HasPage(int32_t page);
    virtual bool HasRecipe(uint32_t formulaId);

    virtual void SetFormulaList(std::span<const IntQuad> entries);
    // Rebuilds the kind view and notifies the formula update.
    virtual void SetArtisanKind(uint32_t kind);

private:
    static std::span<const SpecRoute> Routes();

    int OnMixRequest(IMessageReader* reader);
    int OnMixCancelRequest(IMessageReader* reader);
    int OnChant(CPacketBuffer* buffer);
    int OnCancel(CPacketBuffer* buffer);
    int OnOver(CPacketBuffer* buffer);

    CArtisanFormulaBook m_Book;
};
