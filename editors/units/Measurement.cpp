/*
 * Reads and writes numbers typed beside a unit, and keeps a unit or an entity bound through the
 * units server. Both ways of binding connect first, store the ID the server confirms and then call
 * Refresh, which reads the designations and hands the owner a sorted list. A failure during
 * binding is caught and leaves the object disconnected and empty. The owner is optional, and
 * without one only the texts are kept.
 */
#include "editors/units/Measurement.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <exception>

namespace editors {

namespace {

std::optional<double> parseWith(const QString& text, QChar separator) {
  // Digits with at most one separator, an optional exponent, blanks around.
  static const QString shape = QStringLiteral(R"(^\s*[+-]?(\d+(%1\d*)?|%1\d+)([eE][+-]?\d+)?\s*$)");
  // The separator is escaped because a bare point would match any character.
  const QRegularExpression re(shape.arg(QRegularExpression::escape(QString(separator))));
  if (!re.match(text).hasMatch()) return std::nullopt;
  QString plain = text.trimmed();
  plain.replace(separator, QLatin1Char('.'));
  bool ok = false;
  const double v = plain.toDouble(&ok);
  // The shape can be right and the number still too large, as with "1e999".
  if (!ok) return std::nullopt;
  return v;
}

}  // namespace

std::optional<double> ParseMeasurementValue(const QString& text) {
  // The comma is tried first, so "1,234" reads as 1.234. "1.5" fails here and is read with the
  // point, while "1,234.5" fails both ways.
  if (auto v = parseWith(text, QLatin1Char(','))) return v;
  return parseWith(text, QLatin1Char('.'));
}

double MeasurementValue(const QString& text) { return ParseMeasurementValue(text).value_or(0.0); }

QString FormatMeasurementValue(double value) {
  // Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3.
  QString text = QString::number(value, 'g', 15);
  const QString point = QLocale::system().decimalPoint();
  if (point != QStringLiteral(".")) text.replace(QLatin1Char('.'), point);
  return text;
}

TMeasurement::TMeasurement(TMeasurementOwner* owner, const QDBusConnection& connection)
    : owner_(owner), connection_(connection) {}

void TMeasurement::SetConnected(bool on) {
  if (on == Connected()) return;
  if (on) {
    server_ = orvando::IOrvando::Create(connection_);
  } else {
    server_ = orvando::IOrvando();
    Clear();
  }
}

void TMeasurement::Clear() {
  unitID_.clear();
  unitDesignation_.clear();
  basicUnitID_.clear();
  basicUnitDesignation_.clear();
  entityID_.clear();
  entityName_.clear();
  if (owner_) owner_->ClearUnits();
}

void TMeasurement::SetUnitID(const QString& id) {
  // Outside the try block, so a failure to create the server object reaches the caller.
  SetConnected(true);
  try {
    const orvando::IMUnit unit = server_.MUnit(id);
    // Thrown to share the cleanup below with errors raised by the server calls.
    if (unit.isNull() || unit.ID().isEmpty()) throw std::runtime_error("no such unit");
    unitID_ = unit.ID();
    // A unit bound directly belongs to no entity, so the earlier one is forgotten.
    entityID_.clear();
    entityName_.clear();
    Refresh();
  } catch (const std::exception&) {
    SetConnected(false);
    // Needed when no server object was made: SetConnected then sees no change and returns without
    // clearing.
    Clear();
  }
}

void TMeasurement::SetEntityID(const QString& id) {
  SetConnected(true);
  try {
    if (id.isEmpty()) throw std::runtime_error("no entity");
    const orvando::IMEntity entity = server_.MEntity(id);
    if (entity.isNull() || entity.ID().isEmpty()) throw std::runtime_error("no such entity");
    entityID_ = entity.ID();
    entityName_ = entity.Name();
    // An entity brings no unit of its own, so its nature's basic unit is bound and Refresh reads
    // the rest from it.
    unitID_ = entity.MNature().BasicUnit().ID();
    Refresh();
  } catch (const std::exception&) {
    SetConnected(false);
    Clear();
  }
}

void TMeasurement::Refresh() {
  const orvando::IMUnit unit = server_.MUnit(unitID_);
  unitDesignation_ = unit.Designation();
  const orvando::IMNature nature = unit.MNature();
  const orvando::IMUnit basic = nature.BasicUnit();
  basicUnitID_ = basic.ID();
  basicUnitDesignation_ = basic.Designation();
  // Without an owner the list of units is not requested from the server at all.
  if (!owner_) return;
  QList<MeasurementUnitItem> units;
  const orvando::IMUnitCol col = nature.MUnitCol();
  for (int i = 0; i < col.Count(); ++i) {
    const orvando::IMUnit u = col.Item(i);
    units.append({u.ID(), u.Designation()});
  }
  // The list is sorted by its text.
  std::stable_sort(units.begin(), units.end(),
                   [](const MeasurementUnitItem& a, const MeasurementUnitItem& b) {
                     return QString::compare(a.Designation, b.Designation, Qt::CaseInsensitive) < 0;
                   });
  owner_->FillUnits(units, unitID_);
}

}  // namespace editors
