#pragma once
// The fixture of every conformance test: a driver of the kind the test is instantiated with.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "component_driver.h"

namespace conformance {

class Conformance : public ::testing::TestWithParam<DriverKind> {
protected:
    void SetUp() override { driver = GetParam().make(); }
    void TearDown() override { driver.reset(); }

    ConnectionPtr NewConnection() {
        return ConnectionPtr(driver->Root().CreateTcpConnection(nullptr));
    }
    SocketPtr NewSocket() { return SocketPtr(driver->Root().CreateUdpSocket()); }
    bool IsReal() const { return std::string(GetParam().name) == kReal.name; }

    // A connection that the server has taken, its connected event polled.
    ConnectionPtr Connected() {
        ConnectionPtr connection = NewConnection();
        if (!connection->Connect(L"127.0.0.1", driver->ServerPort())) return nullptr;
        if (driver->Accept(*connection).kind != TCP_EVENT_CONNECTED) return nullptr;
        return connection;
    }

    std::unique_ptr<Driver> driver;
};

inline std::string KindName(const ::testing::TestParamInfo<DriverKind>& info) {
    return info.param.name;
}

}  // namespace conformance

// Runs a suite of conformance tests against both components.
#define CONFORMANCE_SUITE(suite)                                                        \
    INSTANTIATE_TEST_SUITE_P(Both, suite,                                               \
                             ::testing::Values(conformance::kReal, conformance::kFake), \
                             conformance::KindName)
