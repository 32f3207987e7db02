// Engine messages on the per-request path: a client request written, sent,
// delivered to the server shell in a frame and read back.
#include <benchmark/benchmark.h>

#include "KyvEngine.h"
#include "iltclient.h"
#include "iltcommon.h"

namespace {

// Times the whole life of one message without any transport. The fields are read back in the order
// and widths they were written, so a change to one side needs the same change to the other. The
// engine is built before the loop and stays out of the time.
void WriteAndReadRequest(benchmark::State& state)
{
    CKyvEngine engine;
    const float position[3] = {1.0f, 2.0f, 3.0f};
    for (auto _ : state) {
        IMessageWriter* writer = nullptr;
        engine.GetCommon()->CreateMessage(&writer);
        writer->AddRef();
        writer->WriteBits(6, 32);
        writer->WriteBits(1234, 32);
        // Sizes are in bits: 96 is three 32-bit floats. With the two numbers and the flag, 32 + 32
        // + 96 + 1 = 161 bits come before the text, which is not a whole number of bytes.
        writer->WriteData(position, 96);
        writer->WriteBits(1, 1);
        writer->WriteString("a request text");
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        benchmark::DoNotOptimize(reader->ReadBits(32));
        benchmark::DoNotOptimize(reader->ReadBits(32));
        float read[3];
        reader->ReadData(read, 96);
        benchmark::DoNotOptimize(reader->ReadBits(1));
        char text[32];
        benchmark::DoNotOptimize(reader->ReadString(text, sizeof(text)));
        reader->Release();
        writer->Release();
    }
}
BENCHMARK(WriteAndReadRequest);

void SendAndDeliverRequests(benchmark::State& state)
{
    CKyvEngine engine;
    const int perFrame = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < perFrame; ++i) {
            IMessageWriter* writer = nullptr;
            engine.GetCommon()->CreateMessage(&writer);
            writer->AddRef();
            writer->WriteBits(6, 32);
            writer->WriteBits(uint32_t(i), 32);
            IMessageReader* reader = writer->CreateReader();
            reader->AddRef();
            engine.GetClient()->SendToServer(reader, 1);
            // Both local references are dropped before the frame runs, so delivery does not lean
            // on them.
            reader->Release();
            writer->Release();
        }
        engine.RunFrame();
        // Part of the timed pass; it keeps recorded messages from adding up over the iterations.
        engine.ClearRecordedMessages();
    }
    state.SetItemsProcessed(state.iterations() * perFrame);
}
BENCHMARK(SendAndDeliverRequests)->Arg(1)->Arg(64);

} // namespace
