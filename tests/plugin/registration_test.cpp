// PluginDataEntryFunction2: one call of the host's registration callback.
#include "plugin/plugin_data_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The arguments of one callback call. Strings are copied, so the checks do not depend on the
// caller's pointers staying valid after the call.
struct Registration {
    PF_PluginDataPtr inPtr;
    std::string name, matchName, category, entryPoint;
    A_long kind, major, minor, reserved;
    std::string supportUrl;
};

std::vector<Registration> gRegistrations;
// Differs from PF_Err_NONE, so seeing it again proves that the callback's own result is passed on,
// not a fixed success.
constexpr PF_Err kCallbackResult = 0x7A7A;

// Building a std::string from a null pointer is undefined, so null gets a marker, which also tells
// it apart from an empty string.
std::string Text(const A_u_char* text) { return text ? reinterpret_cast<const char*>(text) : "<null>"; }

PF_Err RecordRegistration(PF_PluginDataPtr inPtr, const A_u_char* name, const A_u_char* matchName,
                          const A_u_char* category, const A_u_char* entryPoint, A_long kind, A_long major,
                          A_long minor, A_long reserved, const A_u_char* supportUrl) {
    gRegistrations.push_back({inPtr, Text(name), Text(matchName), Text(category), Text(entryPoint), kind, major,
                              minor, reserved, Text(supportUrl)});
    return kCallbackResult;
}

TEST(Registration, OneCallWithTheIdentityAndItsResultReturned) {
    gRegistrations.clear();
    // Only the address matters: it must reach the callback unchanged.
    int hostToken = 0;
    const PF_Err result =
        PluginDataEntryFunction2(&hostToken, &RecordRegistration, nullptr, "Premiere Pro", "25.0");
    EXPECT_EQ(result, kCallbackResult);
    // Stops the test here if nothing was recorded, as indexing an empty vector is undefined.
    ASSERT_EQ(gRegistrations.size(), 1u);
    const Registration& r = gRegistrations[0];
    EXPECT_EQ(r.inPtr, &hostToken);
    EXPECT_EQ(r.name, "Vornel Plugin");
    EXPECT_EQ(r.matchName, "Local.Velkarune");
    EXPECT_EQ(r.category, "Pelmar");
    EXPECT_EQ(r.entryPoint, "EffectMain");
    EXPECT_EQ(r.kind, 0x65464B54);
    EXPECT_EQ(r.major, 13);
    EXPECT_EQ(r.minor, 29);
    EXPECT_EQ(r.reserved, 8);
    EXPECT_EQ(r.supportUrl, "");
}

// The null check has to come before the callback is used; a call through a null pointer would
// crash the test run.
TEST(Registration, NoCallbackIsRefused) {
    EXPECT_EQ(PluginDataEntryFunction2(nullptr, nullptr, nullptr, nullptr, nullptr), PF_Err_INVALID_CALLBACK);
}

}  // namespace
