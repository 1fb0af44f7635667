#include "core/BOXMLUtils.h"

namespace core {

QString GetAttribute(const pugi::xml_node& node, const QString& name) {
  return fromXml(node.attribute(toXml(name).c_str()).value());
}

bool HasAttribute(const pugi::xml_node& node, const QString& name) {
  return !node.attribute(toXml(name).c_str()).empty();
}

void AddAttribute(pugi::xml_node node, const QString& name, const QString& value) {
  if (node.type() != pugi::node_element) return;
  node.append_attribute(toXml(name).c_str()).set_value(toXml(value).c_str());
}

void SetAttribute(pugi::xml_node node, const QString& name, const QString& value) {
  pugi::xml_attribute a = node.attribute(toXml(name).c_str());
  if (a)
    a.set_value(toXml(value).c_str());
  else
    AddAttribute(node, name, value);
}

bool NeedsCDATA(const QString& text) {
  return text.contains('<') || text.contains('>') || text.contains('&');
}

void SetNodeText(pugi::xml_node node, const QString& text) {
  if (node.type() != pugi::node_element) return;
  for (pugi::xml_node child = node.first_child(); child;) {
    pugi::xml_node next = child.next_sibling();
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) node.remove_child(child);
    child = next;
  }
  if (text.isEmpty()) return;
  node.append_child(NeedsCDATA(text) ? pugi::node_cdata : pugi::node_pcdata).set_value(toXml(text).c_str());
}

QString GetNodeText(const pugi::xml_node& node) {
  std::string out;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) out += child.value();
  return QString::fromStdString(out);
}

pugi::xml_node AddChildElement(pugi::xml_node parent, const QString& name) {
  if (parent.type() != pugi::node_element && parent.type() != pugi::node_document) return {};
  return parent.append_child(toXml(name).c_str());
}

std::unique_ptr<pugi::xml_document> NewDOMDocument() { return std::make_unique<pugi::xml_document>(); }

}  // namespace core
