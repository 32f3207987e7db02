// The mailbox spec taking mail lists as the server sends them: a list of
// additions, every mail new, onto a mailbox already holding many mails (the
// look-up of known ids and the re-sort), and the collection of the inbox
// page from a full list.
#include "DAOMail.h"
#include "InlMsg.h"
#include "MailActivityMessages.h"
#include "MessageCodec.h"
#include "PacketBuffer.h"
#include "SpecDispatcher.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kListSize = 1000;

// A mail list of `count` mails whose ids and sort keys start at `first`.
CPacketBuffer* MailList(uint8_t kind, uint32_t first, uint32_t count)
{
    auto* buffer = new CPacketBuffer();
    buffer->InitForSend(PACKET_HEADER_SIZE + 64 * int32_t(count) + 8, MailListResponse::kId, 0);
    Codec::PutFields(*buffer, kind, uint16_t(count));
    for (uint32_t i = first; i < first + count; ++i) {
        MailListEntry entry;
        entry.strText1 = "MAIL" + std::to_string(i);
        entry.strText2 = "sender";
        entry.strText3 = "title";
        entry.dwValues = {i * 7919u % 100000u, 3600, i % 3, 0, 0};
        Codec::PutFields(*buffer, entry);
    }
    StoreLE16(buffer->GetData() + PACKET_HDR_SIZE, uint16_t(buffer->GetLength()));
    buffer->Rewind();
    buffer->Skip(PACKET_HEADER_SIZE);
    return buffer;
}

void Deliver(CDAOMail& mail, CPacketBuffer* buffer)
{
    if (!mail.OnPacket(INLMSG_S2O_MAIL_LIST, buffer))
        CPacketBuffer::Free(buffer);
}

// Every timed batch goes onto a mailbox of its own, filled before the clock
// runs: sent again onto one box, the same ids would all be known and the
// rows would time look-ups of duplicates instead of additions.
void BM_MailAdditionsOntoAFullMailbox(benchmark::State& state)
{
    const uint32_t held = uint32_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto mail = std::make_unique<CDAOMail>();
        Deliver(*mail, MailList(0, 0, 1));
        for (uint32_t first = 1; first < held; first += kListSize)
            Deliver(*mail, MailList(1, first, std::min(kListSize, held - first)));
        CPacketBuffer* additions = MailList(1, held, kListSize);
        state.ResumeTiming();
        Deliver(*mail, additions);
        state.PauseTiming();
        if (mail->GetMailList().size() != size_t(held) + kListSize)
            state.SkipWithError("the batch was not added");
        mail.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kListSize);
    DestroySpecDispatcher();
}
// A fixed count: each iteration fills its box untimed, which costs far more
// than the timed batch.
BENCHMARK(BM_MailAdditionsOntoAFullMailbox)->Arg(1000)->Arg(20000)->Iterations(64)->Unit(benchmark::kMicrosecond);

void BM_CollectInboxPage(benchmark::State& state)
{
    {
        CDAOMail mail;
        Deliver(mail, MailList(0, 0, 1));
        for (uint32_t first = 1; first < 20 * kListSize; first += kListSize)
            Deliver(mail, MailList(1, first, kListSize));
        for (auto _ : state)
            benchmark::DoNotOptimize(mail.CollectMails(0));
    }
    DestroySpecDispatcher();
}
BENCHMARK(BM_CollectInboxPage)->Unit(benchmark::kMicrosecond);

} // namespace
