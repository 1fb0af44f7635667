#include "core/BORegistry.h"

#include <QFile>
#include <QFileInfo>
#include <sstream>

#include "core/BOXMLUtils.h"
#include "core/Messages.h"
#include "platform/base/Folders.h"
#include "platform/base/SafeFile.h"
#include "platform/ui/UiService.h"

namespace core {
namespace {

// Values read back exactly as written: a carriage return stays one, and a
// text of blanks alone stays a text.
constexpr unsigned kParse = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;

const char kEmptyConfig[] = "<config CRC='{CC329F9D-3FA1-4DF2-B270-65F76544F495}'/>";

bool isNamed(const pugi::xml_node& node, const char* element, const std::string& name) {
  return node.type() == pugi::node_element && std::strcmp(node.name(), element) == 0 &&
         name == node.attribute("name").value();
}

pugi::xml_node firstChildNamed(const pugi::xml_node& parent, const char* element, const std::string& name) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (isNamed(c, element, name)) return c;
  return {};
}

// The first key reached from `from` along the names, in document order: every
// chain of equally named keys is tried, so older files holding duplicate
// chains still read.
pugi::xml_node findChain(const pugi::xml_node& from, const std::vector<std::string>& names, size_t i) {
  if (i == names.size()) return from;
  for (pugi::xml_node c = from.first_child(); c; c = c.next_sibling()) {
    if (!isNamed(c, "key", names[i])) continue;
    if (pugi::xml_node found = findChain(c, names, i + 1)) return found;
  }
  return {};
}

bool hasMarker(const pugi::xml_node& root) {
  for (pugi::xml_node n = root; n;) {
    if (n.type() == pugi::node_element && std::strcmp(n.name(), "config") == 0 &&
        std::strcmp(n.attribute("CRC").value(), ConfigMarker) == 0)
      return true;
    // Depth-first walk without recursion: deep files cannot exhaust the stack.
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && !n.next_sibling() && n != root) n = n.parent();
    if (!n || n == root) break;
    n = n.next_sibling();
  }
  return false;
}

std::vector<std::string> utf8Parts(const QStringList& parts, qsizetype from) {
  std::vector<std::string> out;
  for (qsizetype i = from; i < parts.size(); ++i) out.push_back(toXml(parts[i]));
  return out;
}

std::unique_ptr<TBORegistry> configRegistry;

}  // namespace

void SplitKeyPath(const QString& path, QStringList& parts) {
  parts.clear();
  QString rest = path;
  while (!rest.isEmpty()) {
    const qsizetype at = rest.indexOf('\\');
    if (at < 0) {
      parts.append(rest);
      break;
    }
    parts.append(rest.left(at));
    rest = rest.mid(at + 1);
  }
}

TBORegistry::TBORegistry() : doc_(NewDOMDocument()) {}
TBORegistry::~TBORegistry() = default;

void TBORegistry::OpenFile(const QString& fileName) { LoadFromFile(veltrano::settingsFile(fileName)); }

void TBORegistry::loadEmpty() {
  doc_->reset();
  doc_->load_string(kEmptyConfig);
}

void TBORegistry::LoadFromFile(const QString& path) {
  fileName_ = path;
  doc_->reset();
  const bool exists = QFileInfo::exists(path);
  bool ok = false;
  if (exists) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray content = file.readAll();
      ok = doc_->load_buffer(content.constData(), size_t(content.size()), kParse).status == pugi::status_ok &&
           hasMarker(*doc_);
    }
  }
  if (!ok) {
    QString text = FormatMsg(Msg(rs::DamagedConfig), {Msg(rs::ConfigFileName), fileName_});
    // A damaged file may still hold settings someone wants back.
    if (exists) {
      const QString kept = veltrano::keepDamagedFile(path);
      if (!kept.isEmpty()) text += "\n" + FormatMsg(Msg(rs::DamagedConfigKept), {kept});
    }
    loadEmpty();
    const QString why = veltrano::writeFileAtomically(fileName_, QByteArray(kEmptyConfig));
    if (!why.isEmpty()) text += "\n" + FormatMsg(Msg(rs::ConfigNotSaved), {fileName_, why});
    AddDeferredMessage(text, uikit::BoxIconWarning);
  }
  currentKey_ = doc_->document_element();
  foundKey_ = {};
  currentValue_ = {};
  keyParts_.clear();
}

void TBORegistry::SaveToFile(const QString& path) {
  const QString target = path.isEmpty() ? fileName_ : path;
  std::ostringstream out;
  // Raw, as loaded: indenting a deeply nested file would grow it without bound.
  doc_->save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  const std::string text = out.str();
  QString why = target.isEmpty() ? QStringLiteral("no file name")
                                 : veltrano::writeFileAtomically(target, QByteArray::fromStdString(text));
  if (!why.isEmpty()) throw ESettingsSaveError(FormatMsg(Msg(rs::ConfigNotSaved), {target, why}));
}

pugi::xml_node TBORegistry::startNode() const { return fromRoot_ ? doc_->document_element() : currentKey_; }

bool TBORegistry::FindKey(const QString& path) {
  SplitKeyPath(path, keyParts_);
  foundKey_ = {};
  if (keyParts_.isEmpty()) return false;
  fromRoot_ = keyParts_.first().isEmpty();
  if (fromRoot_) keyParts_.removeFirst();
  const pugi::xml_node start = startNode();
  if (!start) return false;
  foundKey_ = findChain(start, utf8Parts(keyParts_, 0), 0);
  return bool(foundKey_);
}

bool TBORegistry::CreateKey(const QString& path) {
  if (FindKey(path)) {
    currentKey_ = foundKey_;
    return true;
  }
  if (keyParts_.isEmpty()) return false;
  pugi::xml_node node = startNode();
  if (!node) return false;
  // Descend into the longest leading part of the path that exists, and make
  // only what is missing below it.
  const std::vector<std::string> names = utf8Parts(keyParts_, 0);
  size_t made = 0;
  for (size_t n = names.size(); n > 0; --n) {
    std::vector<std::string> head(names.begin(), names.begin() + qsizetype(n));
    if (pugi::xml_node found = findChain(node, head, 0)) {
      node = found;
      made = n;
      break;
    }
  }
  for (size_t i = made; i < names.size(); ++i) {
    pugi::xml_node key = node.append_child("key");
    if (!key) return false;
    key.append_attribute("name").set_value(names[i].c_str());
    node = key;
  }
  currentKey_ = node;
  return true;
}

bool TBORegistry::OpenKey(const QString& path, bool mayCreate) {
  if (mayCreate) return CreateKey(path);
  if (!FindKey(path)) return false;
  currentKey_ = foundKey_;
  return true;
}

bool TBORegistry::DeleteKey(const QString& path) {
  if (!FindKey(path)) return false;
  pugi::xml_node parent = foundKey_.parent();
  // The document element itself cannot go: the file would lose its marker.
  if (!parent || foundKey_ == doc_->document_element()) return false;
  // Whatever pointed into the removed branch must not dangle.
  for (pugi::xml_node n = currentKey_; n; n = n.parent())
    if (n == foundKey_) {
      currentKey_ = {};
      break;
    }
  if (!parent.remove_child(foundKey_)) return false;
  foundKey_ = {};
  currentValue_ = {};
  currentKey_ = parent;
  return true;
}

bool TBORegistry::OpenSubKey(const QString& name, bool mayCreate) {
  if (!currentKey_) return false;
  const std::string n = toXml(name);
  pugi::xml_node key = firstChildNamed(currentKey_, "key", n);
  if (!key && mayCreate) {
    key = currentKey_.append_child("key");
    if (key) key.append_attribute("name").set_value(n.c_str());
  }
  if (!key) return false;
  currentKey_ = key;
  return true;
}

QStringList TBORegistry::GetKeyNames() const {
  QStringList names;
  for (pugi::xml_node c = currentKey_.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && std::strcmp(c.name(), "key") == 0)
      names.append(fromXml(c.attribute("name").value()));
  return names;
}

QStringList TBORegistry::GetValueNames() const {
  QStringList names;
  for (pugi::xml_node c = currentKey_.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && std::strcmp(c.name(), "data") == 0)
      names.append(fromXml(c.attribute("name").value()));
  return names;
}

bool TBORegistry::ValueExists(const QString& name) {
  currentValue_ = firstChildNamed(currentKey_, "data", toXml(name));
  return bool(currentValue_);
}

void TBORegistry::SetValueType(const QString& type) { SetAttribute(currentValue_, "type", type); }

bool TBORegistry::GetValueNode(const QString& name, bool mayCreate) {
  if (ValueExists(name)) return true;
  if (!mayCreate) throw EBOConvertError(QStringLiteral("Unknown ValueName \"%1\"").arg(name));
  if (!currentKey_) throw EBOConvertError(QStringLiteral("Unknown ValueName \"%1\"").arg(name));
  currentValue_ = currentKey_.append_child("data");
  currentValue_.append_attribute("name").set_value(toXml(name).c_str());
  return false;
}

void TBORegistry::WriteBool(const QString& name, bool value) {
  GetValueNode(name, true);
  SetNodeText(currentValue_, BoolToText(value));
  SetValueType("bool");
}

void TBORegistry::WriteInteger(const QString& name, int value) {
  GetValueNode(name, true);
  SetNodeText(currentValue_, IntToText(value));
  SetValueType("integer");
}

void TBORegistry::WriteString(const QString& name, const QString& value) {
  GetValueNode(name, true);
  SetNodeText(currentValue_, value);
  SetValueType("string");
}

template <class T, class Read, class Write>
T TBORegistry::readValue(const QString& name, bool mayCreate, const T& def, Read read, Write write) {
  if (!GetValueNode(name, mayCreate)) (this->*write)(name, def);
  return read(GetNodeText(currentValue_));
}

bool TBORegistry::ReadBool(const QString& name, bool mayCreate, bool defaultValue) {
  return readValue(name, mayCreate, defaultValue, TextToBool, &TBORegistry::WriteBool);
}

int TBORegistry::ReadInteger(const QString& name, bool mayCreate, int defaultValue) {
  return readValue(name, mayCreate, defaultValue, TextToInt, &TBORegistry::WriteInteger);
}

QString TBORegistry::ReadString(const QString& name, bool mayCreate, const QString& defaultValue) {
  return readValue(
      name, mayCreate, defaultValue, [](const QString& s) { return s; }, &TBORegistry::WriteString);
}

bool ReadGuarded(TBORegistry& registry, const QString& keyPath,
                 const std::function<void(TBORegistry&)>& reads) {
  if (!registry.OpenKey(keyPath, true)) return false;
  try {
    reads(registry);
    return true;
  } catch (const EBOConvertError&) {
    return false;
  }
}

TBORegistry& GetConfigRegistry() {
  if (!configRegistry) {
    configRegistry = std::make_unique<TBORegistry>();
    configRegistry->OpenFile(Msg(rs::ConfigFileName));
  }
  return *configRegistry;
}

QString FreeConfigRegistry() {
  if (!configRegistry) return {};
  std::unique_ptr<TBORegistry> store = std::move(configRegistry);
  try {
    store->SaveToFile();
  } catch (const ESettingsSaveError& e) {
    return e.message();
  }
  return {};
}

}  // namespace core
