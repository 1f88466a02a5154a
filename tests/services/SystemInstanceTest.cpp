// The accessors' slot: the instance the maker gives, a test's stand-in over it, and back again.
#include "services/SystemInstance.h"

#include <gtest/gtest.h>

namespace {

struct Thing {
    int id = 0;
};

int makes = 0;

Thing& made()
{
    ++makes;
    static Thing thing{1};
    return thing;
}

TEST(SystemInstanceTest, TheMakersInstanceUnlessAStandInIsPutOverIt)
{
    SystemInstance<Thing>::setMaker(&made);
    EXPECT_EQ(&SystemInstance<Thing>::get(), &SystemInstance<Thing>::get());
    EXPECT_EQ(SystemInstance<Thing>::get().id, 1);

    Thing standIn{2};
    SystemInstance<Thing>::setStandIn(&standIn);
    makes = 0;
    EXPECT_EQ(&SystemInstance<Thing>::get(), &standIn);
    EXPECT_EQ(makes, 0) << "the maker is not asked while a stand-in is in";

    SystemInstance<Thing>::setStandIn(nullptr);
    EXPECT_EQ(SystemInstance<Thing>::get().id, 1);
}

} // namespace
