/*
 * Tests the property list reader, which turns XML from a file or from memory into a tree of
 * values. Scalars are kept as text in a normalised form, arrays hold items, and dictionaries hold
 * keys and items side by side. The first tests check the tree and the number forms, the later ones
 * which inputs are refused. A refused input returns false, and the last group makes sure that
 * entity declarations are turned down before they can cost time.
 */
#include "base/GEPropertyList.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using Type = ge::GEPlistValue::Type;

// Mixes the supported kinds with data and date elements, which the reader skips, and has numbers
// and escapes that must change on the way in.
const char* kNestedPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>hero.png</key>
        <dict>
            <key>frame</key>
            <string>{{2,4},{30,40}}</string>
            <key>rotated</key>
            <true/>
            <key>offsets</key>
            <array>
                <integer>3</integer>
                <real>0.50</real>
                <false/>
                <array><string>deep</string></array>
            </array>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key>
        <integer>+002</integer>
        <key>scale</key>
        <real>2.0</real>
        <key>blob</key>
        <data>AAEC</data>
        <key>made</key>
        <date>2012-01-01T00:00:00Z</date>
        <key>textureFileName</key>
        <string>a&lt;b&amp;c&gt; Zoë</string>
    </dict>
    <key>empty</key>
    <string></string>
</dict>
</plist>
)";

// The scalar under `key` of a dictionary, failing the test when it is missing.
const ge::GEPlistValue& at(const ge::GEPlistValue& dict, const std::string& key) {
    // The key at index i belongs to the item at index i, which is why a skipped value has to take
    // its key with it.
    for (size_t i = 0; i < dict.keys.size(); ++i) {
        if (dict.keys[i] == key) {
            return dict.items[i];
        }
    }
    ADD_FAILURE() << "missing key " << key;
    // The failure above does not stop the test, so a reference must still be returned. The static
    // object outlives the call, where a local one would dangle.
    static ge::GEPlistValue none;
    return none;
}

} // namespace

TEST(PropertyList, ReadsNestedDictionariesArraysAndScalars) {
    testsupport::TempDir dir;
    std::string path = dir.write("sheet.plist", kNestedPlist);
    ge::GEPlistValue root;
    ASSERT_TRUE(ge::GEPropertyList::readFile(path.c_str(), root));

    ASSERT_EQ(root.type, Type::Dictionary);
    // Keys keep the order of the document and are not sorted.
    EXPECT_EQ(root.keys, (std::vector<std::string>{"frames", "metadata", "empty"}));
    const ge::GEPlistValue& hero = at(at(root, "frames"), "hero.png");
    EXPECT_EQ(at(hero, "frame").text, "{{2,4},{30,40}}");
    EXPECT_EQ(at(hero, "rotated").type, Type::Boolean);
    // Booleans become the text 1 or 0, while the type still tells them from numbers.
    EXPECT_EQ(at(hero, "rotated").text, "1");

    const ge::GEPlistValue& offsets = at(hero, "offsets");
    ASSERT_EQ(offsets.type, Type::Array);
    ASSERT_EQ(offsets.items.size(), 4u);
    EXPECT_EQ(offsets.items[0].text, "3");
    // The trailing zero of 0.50 is dropped, because reals are parsed and written again.
    EXPECT_EQ(offsets.items[1].text, "0.5");
    EXPECT_EQ(offsets.items[2].text, "0");
    ASSERT_EQ(offsets.items[3].type, Type::Array);
    EXPECT_EQ(offsets.items[3].items.at(0).text, "deep");

    const ge::GEPlistValue& metadata = at(root, "metadata");
    // Data and dates are left out together with their keys.
    EXPECT_EQ(metadata.keys, (std::vector<std::string>{"format", "scale", "textureFileName"}));
    // The plus sign and the leading zeros of +002 go. A real of 2.0 ends up with the same text as
    // an integer 2.
    EXPECT_EQ(at(metadata, "format").text, "2");
    EXPECT_EQ(at(metadata, "scale").text, "2");
    // The escapes for the three markup characters are decoded, and the non-ASCII letter comes
    // through unchanged.
    EXPECT_EQ(at(metadata, "textureFileName").text, "a<b&c> Zoë");
    EXPECT_EQ(at(root, "empty").text, "");
}

TEST(PropertyList, NumbersTakeTheirShortestTextForm) {
    struct Case {
        const char* element;
        const char* expected;
    };
    // Decimal integers may be longer than any machine integer and keep all their digits.
    // Hexadecimal ones are converted and may fill 64 bits: sixteen f digits give
    // 18446744073709551615. Spaces around an integer are ignored, and negative zero loses its sign
    // in all three notations.
    const Case cases[] = {
        {"<integer>3</integer>", "3"},
        {"<integer> -0 </integer>", "0"},
        {"<integer>-0042</integer>", "-42"},
        {"<integer>123456789012345678901234</integer>", "123456789012345678901234"},
        {"<real>0.5</real>", "0.5"},
        {"<real>-1.25e2</real>", "-125"},
        {"<real>0.1</real>", "0.1"},
        {"<real>1e20</real>", "1e+20"},
        {"<real>-0.0</real>", "0"},
        {"<real>3.14159</real>", "3.14159"},
        {"<integer>0x1e</integer>", "30"},
        {"<integer> 0X1E </integer>", "30"},
        {"<integer>-0x10</integer>", "-16"},
        {"<integer>0x0</integer>", "0"},
        {"<integer>-0x0</integer>", "0"},
        {"<integer>0xffffffffffffffff</integer>", "18446744073709551615"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // The array wrapper gives each case one item to look at, and the elements stay as short as
        // the table shows them.
        std::string xml = std::string("<plist><array>") + c.element + "</array></plist>";
        ge::GEPlistValue root;
        ASSERT_TRUE(ge::GEPropertyList::readMemory(xml.data(), xml.size(), "case", root));
        ASSERT_EQ(root.items.size(), 1u);
        EXPECT_EQ(root.items[0].text, c.expected);
    }
}

TEST(PropertyList, MalformedListsAreRefused) {
    struct Case {
        const char* name;
        const char* xml;
    };
    // A hexadecimal number of 17 digits needs more than 64 bits and is refused, unlike a long
    // decimal one. The last case is well-formed, but skipping its only element leaves no root
    // value.
    const Case cases[] = {
        {"not XML", "this is not a property list"},
        {"unclosed", "<plist><dict><key>a</key><string>b</string>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"value without key", "<plist><dict><string>b</string></dict></plist>"},
        {"bad integer", "<plist><array><integer>12abc</integer></array></plist>"},
        {"hexadecimal without digits", "<plist><array><integer>0x</integer></array></plist>"},
        {"bad hexadecimal", "<plist><array><integer>0x1g</integer></array></plist>"},
        {"hexadecimal beyond 64 bits", "<plist><array><integer>0x10000000000000000</integer></array></plist>"},
        {"empty integer", "<plist><array><integer></integer></array></plist>"},
        {"bad real", "<plist><array><real>zero</real></array></plist>"},
        {"unknown element", "<plist><array><float>1</float></array></plist>"},
        {"empty plist", "<plist></plist>"},
        {"only unused kinds", "<plist><data>AAEC</data></plist>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ge::GEPlistValue root;
        // A marker that must survive: the output value may be written only once the whole list has
        // been accepted.
        root.text = "untouched";
        EXPECT_FALSE(ge::GEPropertyList::readMemory(c.xml, std::string(c.xml).size(), c.name, root));
        EXPECT_EQ(root.text, "untouched");
    }

    testsupport::TempDir dir;
    ge::GEPlistValue root;
    EXPECT_FALSE(ge::GEPropertyList::readFile((dir.path() + "missing.plist").c_str(), root));
    // Opening a directory as if it were a file has to fail cleanly, just like the missing and the
    // empty file.
    EXPECT_FALSE(ge::GEPropertyList::readFile(dir.path().c_str(), root));
    EXPECT_FALSE(ge::GEPropertyList::readFile(dir.write("empty.plist", "").c_str(), root));
}

TEST(PropertyList, ABareDictionaryRootIsAccepted) {
    // The outer plist element is optional, so a dictionary may be the document's root.
    const std::string xml = "<dict><key>a</key><integer>1</integer></dict>";
    ge::GEPlistValue root;
    ASSERT_TRUE(ge::GEPropertyList::readMemory(xml.data(), xml.size(), "bare", root));
    EXPECT_EQ(root.type, Type::Dictionary);
    EXPECT_EQ(at(root, "a").text, "1");
}

TEST(PropertyList, EntityDeclarationsAreRefusedQuickly) {
    // Nested expansion (each entity ten of the one before) and flat expansion (one large entity
    // referenced many times) both blow a small file up into hundreds of megabytes of text.
    std::string nested = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    const char* previous = "a";
    static const char* names[] = {"b", "c", "d", "e", "f", "g", "h", "i", "j"};
    // Each of the nine names stands for ten of the one before, so j would expand to 10^9 copies of
    // the text of a.
    for (const char* name : names) {
        nested += std::string("<!ENTITY ") + name + " \"";
        for (int i = 0; i < 10; ++i) {
            nested += std::string("&") + previous + ";";
        }
        nested += "\">";
        previous = name;
    }
    nested += "]><plist><string>&j;</string></plist>";

    // Here the size comes from repetition, not depth: 20000 strings with two references to 20000
    // characters each make 800 million characters from about half a megabyte of XML. A limit on
    // nesting alone would not catch it.
    std::string flat =
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY big \"" + std::string(20000, 'x') + "\">]><plist><array>";
    for (int i = 0; i < 20000; ++i) {
        flat += "<string>&big;&big;</string>";
    }
    flat += "</array></plist>";

    struct Case {
        const char* name;
        std::string xml;
    };
    // The first three would expand to next to nothing, and two of them are never referenced in the
    // body. The declaration alone is the reason for refusal, not the size of the result.
    const Case cases[] = {
        {"one harmless entity", "<!DOCTYPE plist [<!ENTITY n \"name\">]><plist><string>&n;</string></plist>"},
        {"parameter entity", "<!DOCTYPE plist [<!ENTITY % p \"\">]><plist><string>x</string></plist>"},
        {"unparsed entity",
         "<!DOCTYPE plist [<!NOTATION g SYSTEM \"g\"><!ENTITY u SYSTEM \"u.gif\" NDATA g>]><plist><string>x</string>"
         "</plist>"},
        {"nested expansion", nested},
        {"flat expansion", flat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto start = std::chrono::steady_clock::now();
        testing::internal::CaptureStdout();
        ge::GEPlistValue root;
        EXPECT_FALSE(ge::GEPropertyList::readMemory(c.xml.data(), c.xml.size(), c.name, root));
        std::string log = testing::internal::GetCapturedStdout();
        // Checks the reason as well as the result, since a parser error would also return false.
        EXPECT_NE(log.find("declares entities"), std::string::npos) << log;
        // The time limit shows that the refusal comes before any large expansion.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }

    // The declaration of the usual document type, without an internal subset, is still read.
    const std::string plain = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"><plist><string>a &amp; b</string>"
                              "</plist>";
    ge::GEPlistValue root;
    // The amp escape is predefined in XML and needs no declaration, so refusing declared entities
    // must not affect it.
    ASSERT_TRUE(ge::GEPropertyList::readMemory(plain.data(), plain.size(), "plain", root));
    EXPECT_EQ(root.text, "a & b");
}
