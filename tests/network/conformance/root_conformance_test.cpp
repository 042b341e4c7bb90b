// INetwork: the root object's version, its objects and the local address text.
#include <arpa/inet.h>

#include <cwchar>
#include <string>

#include "conformance_fixture.h"

namespace conformance {
namespace {

class RootConformance : public Conformance {};
CONFORMANCE_SUITE(RootConformance);

TEST_P(RootConformance, ServesItsVersionAndMakesItsObjects) {
    EXPECT_EQ(driver->Root().GetInterfaceVersion(), 20111103u);
    EXPECT_TRUE(NewConnection());
    EXPECT_TRUE(NewSocket());
}

TEST_P(RootConformance, LocalHostAddressIsIPv4TextCutSafelyToSmallBuffers) {
    INetwork& root = driver->Root();
    wchar_t full[64];
    ASSERT_TRUE(root.GetLocalHostIP(full, 64));
    const std::wstring text = full;
    in_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET, std::string(text.begin(), text.end()).c_str(), &parsed), 1);

    for (DWORD size : {1u, 2u, 5u, static_cast<DWORD>(text.size())}) {
        wchar_t buffer[64];
        std::wmemset(buffer, L'#', 64);
        EXPECT_FALSE(root.GetLocalHostIP(buffer, size)) << size;
        EXPECT_EQ(std::wstring(buffer), text.substr(0, size - 1)) << size;
        EXPECT_EQ(buffer[size], L'#') << "wrote past the buffer of " << size;
    }
    wchar_t untouched = L'#';
    EXPECT_FALSE(root.GetLocalHostIP(&untouched, 0));
    EXPECT_EQ(untouched, L'#');
    EXPECT_TRUE(root.GetLocalHostIP(full, static_cast<DWORD>(text.size() + 1)));
    EXPECT_FALSE(root.GetLocalHostIP(nullptr, 16));
}

}  // namespace
}  // namespace conformance
