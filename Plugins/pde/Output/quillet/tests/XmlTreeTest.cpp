/*
 * Checks the helpers that parse XML and read elements from the tree by name. The tests parse a
 * text with parse() or QLTParseXml and hand the document or a node in it to the readers, comparing
 * both the return code and the output. Across the readers -50 stands for a missing argument, -1
 * for an element that was not found and -2 for a node of the wrong kind.
 */
#include "quillet/QLTXmlTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

pugi::xml_document parse(const std::string& text) {
    pugi::xml_document doc;
    // A parse error is recorded with its text, but the test goes on with whatever document
    // resulted.
    EXPECT_EQ(QLTParseXml(text.data(), text.size(), &doc), 0) << text;
    return doc;
}

// Holds three SupportVersion elements, one of them nested inside the second, and a Type whose text
// follows a child element. The index and text expectations below depend on this layout.
const char* kDescription =
    "<Desc>\n"
    "  <SupportVersionList><ArraySize>2</ArraySize>\n"
    "    <SupportVersion><QuilletVersion><Major>3</Major><Minor>0</Minor></QuilletVersion></SupportVersion>\n"
    "    <SupportVersion><QuilletVersion><Major>3</Major><Minor>1</Minor></QuilletVersion>\n"
    "      <Inner><SupportVersion>nested</SupportVersion></Inner></SupportVersion>\n"
    "  </SupportVersionList>\n"
    "  <QuilletConfiguration><Ssl>On</Ssl><PortNo>8443</PortNo><Type><b/>x</Type></QuilletConfiguration>\n"
    "</Desc>";

TEST(XmlTreeReaders, IndexedElementsAreFoundDepthFirst) {
    pugi::xml_document doc = parse(kDescription);
    pugi::xml_node found;
    std::string text;

    // The index is zero-based and is also written to: the search lowers it for each match it
    // passes, so it must be set again before every search.
    int index = 1;
    ASSERT_EQ(getXmlTreeChildFromTree(doc, "SupportVersion", &index, &found), 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(mQLTConfigurationGetXML(found, "Minor", &text), 0);
    EXPECT_EQ(text, "1");

    // Depth-first: the one nested inside the second entry comes third.
    index = 2;
    getXmlTreeChildFromTree(doc, "SupportVersion", &index, &found);
    EXPECT_EQ(getXmlTagTextFromTree(found, &text), 0);
    EXPECT_EQ(text, "nested");

    index = 5;
    // Not finding the element is still a return of 0. Only the empty node tells, so callers must
    // test it.
    EXPECT_EQ(getXmlTreeChildFromTree(doc, "SupportVersion", &index, &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(index, 2);  // counted down by the three passed

    EXPECT_EQ(getXmlTreeChildFromTree(doc, nullptr, &index, &found), -50);
    EXPECT_EQ(getXmlTreeChildFromTree(pugi::xml_node(), "a", &index, &found), -50);
}

TEST(XmlTreeReaders, TextsOfElements) {
    pugi::xml_document doc = parse(kDescription);
    std::string text = "stale";

    EXPECT_EQ(getXmlValueFromTree(doc, "Minor", 1, &text), 0);
    EXPECT_EQ(text, "1");
    EXPECT_EQ(getXmlValueFromTree(doc, "Minor", 2, &text), -1);
    // A failed lookup clears the output, so no older text can be taken for the value.
    EXPECT_EQ(text, "");
    EXPECT_EQ(getXmlValueFromTree(doc, "Type", 0, &text), 0);  // the text after the child element
    EXPECT_EQ(text, "x");

    EXPECT_EQ(mQLTConfigurationGetXML(doc, "PortNo", &text), 0);
    EXPECT_EQ(text, "8443");
    // Unlike getXmlValueFromTree, which gave "x" for this element, this reader looks no further
    // than the first child.
    EXPECT_EQ(mQLTConfigurationGetXML(doc, "Type", &text), 0);  // first child is an element
    EXPECT_EQ(text, "");
    EXPECT_EQ(mQLTConfigurationGetXML(doc, "Missing", &text), -1);
    EXPECT_EQ(mQLTConfigurationGetXML(doc, "PortNo", nullptr), -50);

    pugi::xml_node list = doc.child("Desc").child("SupportVersionList");
    EXPECT_EQ(getXmlRootTagNameFromTree(list, &text), 0);
    EXPECT_EQ(text, "SupportVersionList");
    EXPECT_EQ(getXmlTagTextFromTree(list, &text), 0);  // starts with an element: empty
    EXPECT_EQ(text, "");
    pugi::xml_node textNode = list.child("ArraySize").first_child();
    EXPECT_EQ(getXmlTagTextFromTree(textNode, &text), -2);
    EXPECT_EQ(getXmlRootTagNameFromTree(textNode, &text), -2);
    EXPECT_EQ(getXmlTagTextFromTree(pugi::xml_node(), &text), -50);
    EXPECT_EQ(getXmlRootTagNameFromTree(pugi::xml_node(), &text), -50);
}

TEST(XmlTreeReaders, QualifiedNamesEntitiesAndCData) {
    pugi::xml_document doc =
        parse("<s:E xmlns:s=\"u\"><m:R><V>A&amp;B&#x41;&lt;</V><W>&foo;</W><X><![CDATA[<raw>]]></X></m:R></s:E>");
    std::string text;
    EXPECT_TRUE(QLTFindFirstElement(doc, "m:R"));
    EXPECT_FALSE(QLTFindFirstElement(doc, "R"));  // names are compared as written
    mQLTConfigurationGetXML(doc, "V", &text);
    EXPECT_EQ(text, "A&BA<");
    mQLTConfigurationGetXML(doc, "W", &text);
    EXPECT_EQ(text, "&foo;");  // no entity of the document's own is expanded
    mQLTConfigurationGetXML(doc, "X", &text);
    EXPECT_EQ(text, "<raw>");
}

TEST(XmlTreeReaders, BrokenDocumentsAndDeepNesting) {
    pugi::xml_document doc;
    for (const char* bad : {"", "   ", "plain text", "<a><b></a>", "<a>", "<?xml version=\"1.0\"?>"}) {
        EXPECT_EQ(QLTParseXml(bad, strlen(bad), &doc), -1) << bad;
    }
    EXPECT_EQ(QLTParseXml(nullptr, 0, &doc), -1);

    std::string deep;
    // At this depth a parser or search that called itself for each level would risk running out of
    // stack.
    const int levels = 200000;
    for (int i = 0; i < levels; ++i) deep += "<d>";
    deep += "<Target>hit</Target>";
    for (int i = 0; i < levels; ++i) deep += "</d>";
    ASSERT_EQ(QLTParseXml(deep.data(), deep.size(), &doc), 0);
    std::string text;
    EXPECT_EQ(mQLTConfigurationGetXML(doc, "Target", &text), 0);
    EXPECT_EQ(text, "hit");
    int index = 0;
    pugi::xml_node found;
    // A search without a match has to visit the whole deep tree and also climb back out of it.
    getXmlTreeChildFromTree(doc, "Nowhere", &index, &found);
    EXPECT_FALSE(found);
}

TEST(XmlTreeReaders, BooleanTexts) {
    struct Case {
        const char* text;
        uint8_t flag;
    } cases[] = {{"true", 1}, {"True", 1}, {"TRUE", 1}, {"on", 1}, {"On", 1}, {"ON", 1},
                 {"yes", 0},  {"tRue", 0}, {" true", 0}, {"", 0}, {"1", 0}};
    for (const Case& c : cases) {
        // 7 is neither result, so the check also shows that the flag was written for a text that
        // is not true.
        uint8_t flag = 7;
        EXPECT_EQ(mCFStringToBoolean(c.text, &flag), 0);
        EXPECT_EQ(flag, c.flag) << c.text;
    }
    uint8_t flag;
    EXPECT_EQ(mCFStringToBoolean(nullptr, &flag), -50);
    EXPECT_EQ(mCFStringToBoolean("true", nullptr), -50);
}

}  // namespace
