// The component's root object: version check and the local address text.
#include <arpa/inet.h>

#include <string>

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

std::string Narrow(const wchar_t* text) {
    return std::string(text, text + std::wcslen(text));
}

TEST(GetLocalHostIP, GivesAnIPv4AddressAndCutsItSafelyToSmallBuffers) {
    INetwork* root = NetworkCreate(kNetworkInterfaceVersion);
    ASSERT_NE(root, nullptr);
    wchar_t full[64];
    ASSERT_TRUE(root->GetLocalHostIP(full, 64));
    in_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET, Narrow(full).c_str(), &parsed), 1) << Narrow(full);
    const std::wstring text = full;

    for (DWORD size : {1u, 2u, 5u, static_cast<DWORD>(text.size())}) {
        wchar_t buffer[64];
        std::wmemset(buffer, L'#', 64);
        EXPECT_FALSE(root->GetLocalHostIP(buffer, size)) << size;
        EXPECT_EQ(std::wstring(buffer), text.substr(0, size - 1)) << size;
        EXPECT_EQ(buffer[size], L'#') << "wrote past the buffer of " << size;
    }
    wchar_t untouched = L'#';
    EXPECT_FALSE(root->GetLocalHostIP(&untouched, 0));
    EXPECT_EQ(untouched, L'#');
    EXPECT_TRUE(root->GetLocalHostIP(full, static_cast<DWORD>(text.size() + 1)));
    EXPECT_FALSE(root->GetLocalHostIP(nullptr, 16));
    root->Release();
}

}  // namespace
