#include "support/TestPackages.h"
#include "update/TrustedKeys.h"

#include <gtest/gtest.h>

#include <openssl/err.h>

namespace {

using testsupport::testSigningKey;

TEST(TrustedKeys, EveryEd25519KeyOfTheFileInOrderNamesTheTeam)
{
    const auto first = testSigningKey(1), second = testSigningKey(2);
    const std::string keys = first.publicKeyPem() + "a comment between keys\n" + second.publicKeyPem();
    const std::vector<std::string> ids{first.keyId(), second.keyId()};
    EXPECT_EQ(publicKeyIdsIn(keys), ids);
    EXPECT_EQ(teamOf(ids), first.keyId() + "," + second.keyId());
    EXPECT_EQ(ERR_peek_error(), 0u) << "the end of the text leaves no error behind";

    // A private key, a broken block or nothing at all trusts no key: the copy stays ad hoc.
    EXPECT_TRUE(
        publicKeyIdsIn("-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEIA==\n-----END PRIVATE KEY-----\n").empty());
    std::string broken = first.publicKeyPem();
    broken[40] = '!';
    EXPECT_TRUE(publicKeyIdsIn(broken).empty());
    EXPECT_TRUE(publicKeyIdsIn("").empty());
    EXPECT_EQ(teamOf({}), std::nullopt);
}

}  // namespace
