// The main of every GoogleTest program: it runs in its own folder (OwnFolder.h).
#include "OwnFolder.h"

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    KyvEnterOwnFolder();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
