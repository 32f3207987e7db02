// The manufacture spec: the learned manufacture formulas and the pages they
// open for the artisan kind practised, and the manufacture requests.
#pragma once

#include "ArtisanFormulaBook.h"
#include "DataObject.h"

#include <cstdint>
#include <span>

struct SpellBookRecord;

class CMakeItemSpec : public CDataObject {
public:
    static constexpr uint32_t kFormulaType = 1;

    CMakeItemSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Empties the formulas and pages and forgets the artisan kind.
    void Reset() override;
    void Clear() override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    virtual const ArtisanFormulaMap& GetKindFormulas();
    // Null while no artisan kind is practised.
    virtual const SpellBookRecord* GetArtisanSpell();
    virtual bool HasPageNode(int32_t page, int32_t node);
    virtual bool HasRecipe(uint32_t formulaId);

    virtual void SetFormulaList(std::span<const IntQuad> entries);
    // Rebuilds the kind view and notifies the formula update.
    virtual void SetArtisanKind(uint32_t kind);

private:
    static std::span<const SpecRoute> Routes();

    int OnMakeRequest(IMessageReader* reader);
    int OnCancelRequest(IMessageReader* reader);
    int OnBindResponse(IMessageReader* reader);
    int OnConfirmBind(CPacketBuffer* buffer);
    int OnCancelResponse(CPacketBuffer* buffer);
    int OnChantStart(CPacketBuffer* buffer);
    int OnResult(CPacketBuffer* buffer);

    CArtisanFormulaBook m_Book;
};
