/*
 * Parses XML and pulls elements and text out of the tree by tag name. The searches share
 * nextInTree, which yields a subtree in document order, and they start after the given node, so
 * that node is not itself a candidate element. Names are compared as written, prefix included.
 * Null arguments give -50 in the int lookups, while other negative codes mean nothing suitable was
 * found.
 */
#include "quillet/QLTXmlTree.h"

#include <cstring>

namespace {

bool isText(pugi::xml_node n) { return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata; }

bool isElementNamed(pugi::xml_node n, const char* name) {
    return n.type() == pugi::node_element && strcmp(n.name(), name) == 0;
}

// The node after n in a depth-first walk of root's subtree; null at the end.
pugi::xml_node nextInTree(pugi::xml_node n, pugi::xml_node root) {
    // Children come first, then siblings, then siblings of ancestors. Stopping at root keeps the
    // walk from leaving the subtree.
    if (pugi::xml_node child = n.first_child()) return child;
    while (n && n != root) {
        if (pugi::xml_node sibling = n.next_sibling()) return sibling;
        n = n.parent();
    }
    return {};
}

std::string firstChildText(pugi::xml_node element) {
    pugi::xml_node child = element.first_child();
    // Only the first child counts: <a><b/>x</a> gives an empty string, although text follows.
    return isText(child) ? std::string(child.value()) : std::string();
}

}  // namespace

int QLTParseXml(const void* bytes, size_t length, pugi::xml_document* doc) {
    if (!bytes || !doc) return -1;
    // parse_default: predefined entities and character references, CDATA,
    // line ends; no comments, processing instructions or document type.
    pugi::xml_parse_result result = doc->load_buffer(bytes, length, pugi::parse_default);
    return result ? 0 : -1;
}

pugi::xml_node QLTFindFirstElement(pugi::xml_node tree, const char* name) {
    if (!tree || !name) return {};
    for (pugi::xml_node n = nextInTree(tree, tree); n; n = nextInTree(n, tree)) {
        if (isElementNamed(n, name)) return n;
    }
    return {};
}

// Finds the match with the given zero-based index, counting nested ones too. *index is counted
// down on the way: starting at 3 with two matches it ends at 1. The return value is 0 even without
// a match, so the caller must test whether subtree is null.
int getXmlTreeChildFromTree(pugi::xml_node tree, const char* name, int* index, pugi::xml_node* subtree) {
    if (!tree || !name || !index || !subtree) return -50;
    *subtree = pugi::xml_node();
    for (pugi::xml_node n = nextInTree(tree, tree); n; n = nextInTree(n, tree)) {
        if (!isElementNamed(n, name)) continue;
        if (*index == 0) {
            *subtree = n;
            break;
        }
        --*index;
    }
    return 0;
}

int getXmlValueFromTree(pugi::xml_node tree, const char* name, int index, std::string* text) {
    if (!tree || !name || !text) return -50;
    text->clear();
    for (pugi::xml_node n = nextInTree(tree, tree); n; n = nextInTree(n, tree)) {
        // Counts text nodes, not elements. In <a>x<b/>y</a> index 1 gives "y", and an empty <a/>
        // uses up no index. Since the parent is tested, text directly inside tree counts if tree
        // bears the name.
        if (!isText(n) || !isElementNamed(n.parent(), name)) continue;
        if (index-- == 0) {
            *text = n.value();
            return 0;
        }
    }
    return -1;
}

int getXmlTagTextFromTree(pugi::xml_node subtree, std::string* text) {
    if (!subtree || !text) return -50;
    text->clear();
    if (subtree.type() != pugi::node_element) return -2;
    *text = firstChildText(subtree);
    return 0;
}

int getXmlRootTagNameFromTree(pugi::xml_node subtree, std::string* name) {
    if (!subtree || !name) return -50;
    name->clear();
    if (subtree.type() != pugi::node_element) return -2;
    *name = subtree.name();
    return 0;
}

// An element without leading text gives 0 and an empty string; a missing element gives -1.
int mQLTConfigurationGetXML(pugi::xml_node tree, const char* name, std::string* text) {
    if (!tree || !name || !text) return -50;
    text->clear();
    pugi::xml_node element = QLTFindFirstElement(tree, name);
    if (!element) return -1;
    *text = firstChildText(element);
    return 0;
}

int mCFStringToBoolean(const char* text, uint8_t* flag) {
    if (!text || !flag) return -50;
    // Only these exact spellings count as true. "1" or "yes" sets the flag to 0, still with return
    // value 0.
    static constexpr const char* kTrue[] = {"true", "True", "TRUE", "on", "On", "ON"};
    *flag = 0;
    for (const char* t : kTrue) {
        if (strcmp(text, t) == 0) *flag = 1;
    }
    return 0;
}
