// Every compiled description, read through the game's file access, is the tree the game gets from
// its CD source: the same types, names, attributes and children, with expressions and language
// references resolved when the file is loaded.
#include "ContentTestSupport.h"

#include "../libs/GK_Library/WindowSize.h"
#include "LibraryHooks.h"
#include "MemFile.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "TestSupport.h"
#include "app/LanguageText.h"
#include "app/LibraryLookups.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using GK::TMD::Describe;
using GK::TMD::Node;

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The description the game builds from CD text: parsed, converted to nodes and reshaped.
std::unique_ptr<Describe> describeSource(const std::string& source) {
    const std::string bytes = testsupport::readFile(contenttest::sourcePath(source));
    GK::MemFile file;
    EXPECT_TRUE(file.open(source.c_str(), GK::kAssetFileFlags, static_cast<uint32_t>(bytes.size()), 0, bytes.data()));
    GK::ObjectCD* tree = GK::loadCD(file, source.c_str(), 0);
    if (tree == nullptr) {
        return nullptr;
    }
    auto describe = std::make_unique<Describe>();
    describe->loadFromCD(tree);
    GK::freeCD(tree);
    GK::convertGK2TMD(describe->getRoot());
    return describe;
}

// Compares two trees; `references` counts the language references the compiled tree kept.
void expectSameTree(Node& compiled, Node& source, const std::string& trail, int* references) {
    SCOPED_TRACE(trail);
    EXPECT_EQ(compiled.getType(), source.getType());
    if (source.getName().empty()) {
        EXPECT_EQ(compiled.getName(), compiled.getType()) << "a node without a name reads back named like its type";
    } else if (startsWith(source.getName(), "_Object_")) {
        EXPECT_TRUE(startsWith(compiled.getName(), "_Object_")) << compiled.getName();
    } else {
        EXPECT_EQ(compiled.getName(), source.getName());
    }

    ASSERT_EQ(compiled.getAttributes().size(), source.getAttributes().size());
    for (const auto& entry : source.getAttributes()) {
        const std::string& key = entry.first;
        SCOPED_TRACE(key);
        const GK::TMD::Attribute* kept = compiled.findAttribute(key);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->expression, entry.second.expression);
        if (GK::parseTextId(kept->value) != 0) {
            ++*references;
        }
        std::string compiledText;
        std::string sourceText;
        ASSERT_TRUE(compiled.getString(key, compiledText));
        ASSERT_TRUE(source.getString(key, sourceText));
        EXPECT_EQ(compiledText, sourceText);
    }

    ASSERT_EQ(compiled.getChildren().size(), source.getChildren().size());
    for (size_t i = 0; i < source.getChildren().size(); ++i) {
        expectSameTree(*compiled.getChildren()[i], *source.getChildren()[i],
                       trail + "/" + source.getChildren()[i]->getType(), references);
    }
}

TEST(ContentDescriptions, EachReadsBackAsTheTreeOfItsSource) {
    gktest::useWindowSize(800, 480);
    registerLibraryHooks();
    LanguageText* texts = LanguageText::getInstance();
    // A reference without a text of its own shows text 0: a compiled file that lost its references
    // (stored as the empty texts of the tool's own process) cannot match.
    texts->setText(0, "[no text]");
    texts->setText(10050, "Sample title");
    contenttest::DataFolderAccess access;

    int descriptions = 0;
    int references = 0;
    for (const contenttest::Source& source : contenttest::contentSources()) {
        const contenttest::Output& output = source.outputs.front();
        if (output.tool != VEXHOLD_TMDC) {
            continue;
        }
        SCOPED_TRACE(source.path);
        std::unique_ptr<Describe> compiled(GK::loadTMDFile(output.path.c_str(), 0));
        ASSERT_NE(compiled, nullptr);
        std::unique_ptr<Describe> fromSource = describeSource(source.path);
        ASSERT_NE(fromSource, nullptr);
        expectSameTree(*compiled->getRoot(), *fromSource->getRoot(), compiled->getRoot()->getType(), &references);
        ++descriptions;
    }
    texts->clear();
    EXPECT_GT(descriptions, 0);
    EXPECT_GT(references, 0) << "no description keeps a language reference for load time";
}

} // namespace
