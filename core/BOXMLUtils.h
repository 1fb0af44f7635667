#pragma once
// Small DOM routines over pugixml shared by the settings store and the XML
// texts of other parts.
#include <QString>
#include <pugixml.hpp>

namespace core {

inline QString fromXml(const char* s) { return QString::fromUtf8(s); }
inline std::string toXml(const QString& s) { return s.toStdString(); }

QString GetAttribute(const pugi::xml_node& node, const QString& name);
bool HasAttribute(const pugi::xml_node& node, const QString& name);
void AddAttribute(pugi::xml_node node, const QString& name, const QString& value);
void SetAttribute(pugi::xml_node node, const QString& name, const QString& value);
// True when the text holds "<", ">" or "&".
bool NeedsCDATA(const QString& text);
// Replaces the node's text: one CDATA section when NeedsCDATA, else one plain
// text node.
void SetNodeText(pugi::xml_node node, const QString& text);
// The node's text: all its text and CDATA children joined.
QString GetNodeText(const pugi::xml_node& node);
// Appends a new element to an element or a document; empty for other parents.
pugi::xml_node AddChildElement(pugi::xml_node parent, const QString& name);
// A new, empty document.
std::unique_ptr<pugi::xml_document> NewDOMDocument();

}  // namespace core
