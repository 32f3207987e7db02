// The main of every benchmark program: it runs in its own folder (OwnFolder.h).
#include "OwnFolder.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    KyvEnterOwnFolder();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
