// The component's export: it serves only its interface version.
#include <gtest/gtest.h>

#include <corvane/network/INetwork.h>

namespace {

TEST(NetworkCreate, OffersOnlyItsInterfaceVersion) {
    for (DWORD refused : {0u, 20111102u, 20111104u, 20111028u, 0xFFFFFFFFu}) {
        EXPECT_EQ(NetworkCreate(refused), nullptr) << refused;
    }
    INetwork* root = NetworkCreate(20111103);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetInterfaceVersion(), 20111103u);
    root->Release();
}

}  // namespace
