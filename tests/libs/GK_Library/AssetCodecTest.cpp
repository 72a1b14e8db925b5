/*
 * Checks that the substitution table maps bytes one to one and that an encoded file comes back as
 * plain text when read through the file utilities.
 */
#include "AssetCodec.h"

#include "MemFile.h"
#include "ObjectCD.h"
#include "Substitution.h"
#include "TestSupport.h"
#include "base/GEFileUtils.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(AssetCodec, TableIsANonIdentityPermutation) {
    const unsigned char* table = GK::getAssetSubstitutionTable();
    // 256 distinct values in 256 entries mean that no two bytes encode alike, so decoding has one
    // answer for each.
    std::set<unsigned char> values(table, table + 256);
    EXPECT_EQ(values.size(), 256u);
    int fixed = 0;
    for (int i = 0; i < 256; ++i) {
        fixed += table[i] == i ? 1 : 0;
    }
    EXPECT_EQ(fixed, 0);
}

TEST(AssetCodec, EncodedAssetsArriveDecodedThroughTheFileAccess) {
    // The table is installed before substituteEncode runs, and the hook before loadCDFile, which
    // can then parse the decoded text.
    GK::initSubstitutionTable(GK::getAssetSubstitutionTable());
    std::string plain = "<begin=Config>\nlanguage=en\n<end>\n";
    std::string stored = plain;
    auto* bytes = reinterpret_cast<unsigned char*>(&stored[0]);
    GK::substituteEncode(bytes, bytes, stored.size());
    ASSERT_NE(stored, plain);

    testsupport::TempDir root;
    root.write("cfg/game.cfg", stored);
    ge::GEFileUtils* files = ge::GEFileUtils::sharedFileUtils();
    files->setResourceRoot(root.path());
    files->setFileDataHook(GK::decodeAssetData);

    GK::ObjectCD* config = GK::loadCDFile("cfg/game.cfg", 0);
    ASSERT_NE(config, nullptr);
    std::string language;
    EXPECT_TRUE(config->getString("language", language));
    EXPECT_EQ(language, "en");
    GK::freeCD(config);
    ge::GEFileUtils::purgeFileUtils();
}

} // namespace
