// Readers over the parsed XML trees of the device's documents. Element names
// are the raw qualified names ("m:AppResGetAuthCapability"), compared exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <pugixml.hpp>

// Parses a reply or a device description. White-space-only text is dropped;
// only the predefined entities and character references are replaced (no
// document type, so no entity of the document's own). 0, or -1 when the
// bytes are not XML.
int QLTParseXml(const void* bytes, size_t length, pugi::xml_document* doc);

// The first element named name below tree, depth-first in document order;
// a null node when there is none. Every search here walks without recursion,
// so nesting depth costs no stack.
pugi::xml_node QLTFindFirstElement(pugi::xml_node tree, const char* name);

// Gives the index-th element named name below tree, depth-first, counting
// from 0; index is counted down by every such element passed. 0 whether or
// not one was found (subtree tells), -50 for a missing argument.
int getXmlTreeChildFromTree(pugi::xml_node tree, const char* name, int* index, pugi::xml_node* subtree);

// The index-th text node below tree whose parent element is named name, depth-first.
// 0 when found, -1 when not (text emptied), -50 for a missing argument.
int getXmlValueFromTree(pugi::xml_node tree, const char* name, int index, std::string* text);

// The text of an element whose first child is a text node, else the empty
// text. 0, -2 when the node is not an element, -50 when there is no node.
int getXmlTagTextFromTree(pugi::xml_node subtree, std::string* text);

// The element's name. 0, -2 when the node is not an element, -50 when there is no node.
int getXmlRootTagNameFromTree(pugi::xml_node subtree, std::string* name);

// The text of the first element named name below tree, when its first
// child is a text node. 0 when the element exists, -1 when it does not
// (text emptied), -50 for a missing argument.
int mQLTConfigurationGetXML(pugi::xml_node tree, const char* name, std::string* text);

// "true", "True", "TRUE", "on", "On", "ON" are true, every other text false.
// 0, or -50 for a missing argument.
int mCFStringToBoolean(const char* text, uint8_t* flag);
