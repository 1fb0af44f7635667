#include "platform/objsys/persist/OclQuery.h"

#include <algorithm>

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/OclSyntax.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace bo {

namespace {

using ocl::SyntaxNode;
using K = SyntaxNode::Kind;

bool named(const SyntaxNode& n, const char* name) {
  return n.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// `Class.allInstances`: the class, else null.
const ClassInfo* extentClass(const ModelInfo& model, const SyntaxNode& n) {
  if ((n.kind != K::Dot && n.kind != K::Arrow) || !named(n, "allInstances") || n.hasParens || !n.receiver)
    return nullptr;
  if (n.receiver->kind != K::Name) return nullptr;
  return model.findClass(n.receiver->name);
}

bool isSelectOverExtent(const ModelInfo& model, const SyntaxNode& n) {
  return n.kind == K::Arrow && named(n, "select") && n.args.size() == 1 && n.receiver &&
         extentClass(model, *n.receiver);
}

struct Operand {
  enum class Kind { Column, Value, Null, Bool, Path } kind = Kind::Value;
  QString sql;  // Column/Bool: the expression; Path: the column in the target's tables
  QVariant value;
  const MemberInfo* member = nullptr;
  bool text = false;
  bool object = false;              // Value: the number of an object
  const MemberInfo* via = nullptr;  // Path: the single role that leads there
};

class Translator {
 public:
  Translator(const PersistenceMapper& mapper, const ClassInfo& cls, const ocl::Variables* vars)
      : mapper_(mapper), cls_(cls), vars_(vars) {}

  QString condition(const SyntaxNode& n) {
    switch (n.kind) {
      case K::Binary:
        switch (n.binary) {
          case ocl::BinaryOp::And:
          case ocl::BinaryOp::Or: {
            // One after the other: the bound values follow the text order.
            const QString l = condition(*n.args[0]);
            const QString r = condition(*n.args[1]);
            return QStringLiteral("(%1 %2 %3)").arg(l, n.binary == ocl::BinaryOp::And ? "AND" : "OR", r);
          }
          case ocl::BinaryOp::Eq:
          case ocl::BinaryOp::Ne:
          case ocl::BinaryOp::Lt:
          case ocl::BinaryOp::Gt:
          case ocl::BinaryOp::Le:
          case ocl::BinaryOp::Ge:
            return comparison(n);
          default:
            break;
        }
        break;
      case K::Unary:
        // A comparison with NULL is unknown; `not` of it must still hold.
        if (n.unary == ocl::UnaryOp::Not)
          return QStringLiteral("NOT ((%1) IS TRUE)").arg(condition(*n.args[0]));
        break;
      case K::Dot:
        if (named(n, "sqlLikeCaseInsensitive") && n.args.size() == 1) return like(n);
        [[fallthrough]];
      case K::Name: {
        Operand o = operand(n);
        if (o.kind == Operand::Kind::Value && o.value.typeId() == QMetaType::Bool)
          return o.value.toBool() ? QStringLiteral("1=1") : QStringLiteral("1=0");
        if (o.kind == Operand::Kind::Column && o.member && o.member->valueType == ValueType::Boolean)
          return QStringLiteral("(%1 <> 0)").arg(o.sql);
        break;
      }
      case K::Literal:
        if (n.literal.typeId() == QMetaType::Bool)
          return n.literal.toBool() ? QStringLiteral("1=1") : QStringLiteral("1=0");
        break;
      default:
        break;
    }
    throw NotTranslatable(QStringLiteral("no SQL form for %1").arg(ocl::dump(n)));
  }

  QVariantList values;

 private:
  QString bind(const QVariant& v) {
    // Qt binds a null QString as NULL; an empty text is a value here, as
    // in memory.
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
      values << QVariant(QStringLiteral(""));
    else
      values << v;
    return QStringLiteral("?");
  }
  QString sqlOf(const Operand& o) { return o.kind == Operand::Kind::Value ? bind(o.value) : o.sql; }

  static bool sameKind(const Operand& column, const Operand& value) {
    if (column.kind != Operand::Kind::Column || value.kind != Operand::Kind::Value || !column.member)
      return true;
    if (column.member->isRole()) return value.object;
    if (value.object || value.value.typeId() == QMetaType::Bool) return false;
    return column.text == value.text;
  }

  const MemberInfo* column(const QString& name) { return columnOf(cls_, name); }
  const MemberInfo* columnOf(const ClassInfo& cls, const QString& name) {
    const MemberInfo* m = cls.findMember(name);
    if (!m || m->storage != Storage::Stored || m->column.isEmpty() || m->isMulti()) return nullptr;
    // Every table of the extent must have the column.
    for (const ClassInfo* c : cls.concreteClasses()) {
      const TableMap* t = mapper_.tableOf(*c);
      if (!t) continue;
      bool ok = false;
      for (size_t i = 0; i < t->columns.size(); ++i)
        if (t->columns[i] == m) ok = t->present[i];
      if (!ok) return nullptr;
    }
    return m;
  }

  Operand memberOperand(const QString& name, const ClassInfo* in = nullptr) {
    const ClassInfo& cls = in ? *in : cls_;
    const MemberInfo* m = columnOf(cls, name);
    if (!m) throw NotTranslatable(QStringLiteral("%1.%2 has no column").arg(cls.name, name));
    Operand o;
    o.kind = Operand::Kind::Column;
    o.member = m;
    o.text = m->valueType == ValueType::String;
    const QString col = m->column.toUpper();
    // A NULL in a column whose member cannot be null reads as empty text or 0.
    if (m->isAttribute() && !m->nullable)
      o.sql = QStringLiteral("COALESCE(%1,%2)").arg(col, o.text ? QStringLiteral("''") : QStringLiteral("0"));
    else
      o.sql = col;
    return o;
  }

  Operand operand(const SyntaxNode& n) {
    Operand o;
    switch (n.kind) {
      case K::Literal:
        o.value = n.literal;
        o.text = n.literal.typeId() == QMetaType::QString;
        return o;
      case K::Nil:
        o.kind = Operand::Kind::Null;
        return o;
      case K::Name:
        if (vars_)
          if (const ocl::Element* e = vars_->find(n.name)) return variable(*e, n.name);
        return memberOperand(n.name);
      case K::Dot:
        if (const MemberInfo* role = n.hasParens ? nullptr : roleOf(*n.receiver)) {
          // role.attribute: compared through the rows of the role's target.
          Operand o = memberOperand(n.name, role->target);
          if (o.member->isRole()) throw NotTranslatable(QStringLiteral("a link behind a link"));
          o.kind = Operand::Kind::Path;
          o.via = role;
          return o;
        }
        if (named(n, "subString") && n.args.size() == 2 && n.receiver) {
          Operand inner = operand(*n.receiver);
          if (!inner.text || inner.kind == Operand::Kind::Path)
            throw NotTranslatable(QStringLiteral("subString of no stored text"));
          // 1-based, both ends included, clipped to the text as in memory.
          const qlonglong from = std::max<qlonglong>(1, whole(*n.args[0]));
          const qlonglong count = std::max<qlonglong>(0, whole(*n.args[1]) - from + 1);
          if (inner.kind == Operand::Kind::Value) {
            inner.value = inner.value.toString().mid(from - 1, count);
            return inner;
          }
          // Whole numbers the program computed, so they go into the text.
          inner.sql = QStringLiteral("SUBSTR(%1,%2,%3)").arg(inner.sql).arg(from).arg(count);
          inner.member = nullptr;
          return inner;
        }
        if (named(n, "toUpper") && n.args.empty() && n.receiver) {
          if (!mapper_.dialect().foldsCyrillic)
            throw NotTranslatable(QStringLiteral("toUpper folds Latin only here"));
          Operand inner = operand(*n.receiver);
          if (!inner.text) throw NotTranslatable(QStringLiteral("toUpper of no text"));
          if (inner.kind == Operand::Kind::Value) {
            inner.value = inner.value.toString().toUpper();
            return inner;
          }
          inner.sql = QStringLiteral("UPPER(%1)").arg(inner.sql);
          inner.member = nullptr;
          return inner;
        }
        break;
      default:
        break;
    }
    throw NotTranslatable(QStringLiteral("no SQL form for %1").arg(ocl::dump(n)));
  }

  // A whole number given as a literal or a variable.
  qlonglong whole(const SyntaxNode& n) {
    QVariant v;
    if (n.kind == K::Literal) {
      v = n.literal;
    } else if (n.kind == K::Name && vars_) {
      if (const ocl::Element* e = vars_->find(n.name); e && e->kind == ocl::Element::Kind::Value)
        v = e->value;
    }
    switch (v.typeId()) {
      case QMetaType::Int:
      case QMetaType::LongLong:
      case QMetaType::UInt:
      case QMetaType::ULongLong:
        return v.toLongLong();
      default:
        throw NotTranslatable(QStringLiteral("subString bound by no whole number"));
    }
  }

  // A stored single role of the extent's class with its column; else null.
  // (`self` inside a select is the context, not the element: no SQL form.)
  const MemberInfo* roleOf(const SyntaxNode& n) {
    if (n.kind != K::Name || (vars_ && vars_->find(n.name))) return nullptr;
    const MemberInfo* m = column(n.name);
    return m && m->kind == MemberKind::SingleRole ? m : nullptr;
  }

  // `via IN (ids of the target rows whose column compares)`, one select per table.
  QString pathComparison(const Operand& path, const char* op, const Operand& value) {
    QStringList parts;
    for (const ClassInfo* c : path.via->target->concreteClasses())
      if (const TableMap* t = mapper_.tableOf(*c))
        parts << QStringLiteral("SELECT BOLD_ID FROM %1 WHERE %2 %3 %4")
                     .arg(t->table, path.sql, QLatin1String(op), bind(value.value));
    if (parts.isEmpty()) return QStringLiteral("1=0");
    return QStringLiteral("%1 IN (%2)")
        .arg(path.via->column.toUpper(), parts.join(QStringLiteral(" UNION ")));
  }

  Operand variable(const ocl::Element& e, const QString& name) {
    Operand o;
    switch (e.kind) {
      case ocl::Element::Kind::Nil:
        o.kind = Operand::Kind::Null;
        return o;
      case ocl::Element::Kind::Value:
        o.value = e.value;
        o.text = e.value.typeId() == QMetaType::QString;
        return o;
      case ocl::Element::Kind::Object:
        // A new object has no row that could point at it.
        if (e.object->isNew()) throw NotTranslatable(QStringLiteral("%1 is not saved yet").arg(name));
        o.value = e.object->id();
        o.object = true;
        return o;
      default:
        break;
    }
    throw NotTranslatable(QStringLiteral("variable %1 has no SQL form").arg(name));
  }

  QString comparison(const SyntaxNode& n) {
    Operand a = operand(*n.args[0]);
    Operand b = operand(*n.args[1]);
    using Op = ocl::BinaryOp;
    const bool eq = n.binary == Op::Eq, ne = n.binary == Op::Ne;
    if (a.kind == Operand::Kind::Path || b.kind == Operand::Kind::Path) {
      // Only `role.attribute op value`: without a link, or with nil or a
      // difference to test, memory and SQL part ways.
      const bool left = a.kind == Operand::Kind::Path;
      const Operand& path = left ? a : b;
      const Operand& v = left ? b : a;
      if (v.kind != Operand::Kind::Value || ne || (!left && !eq) || (v.text && !eq))
        throw NotTranslatable(QStringLiteral("comparison through a link"));
      const char* op = eq                   ? "="
                       : n.binary == Op::Lt ? "<"
                       : n.binary == Op::Gt ? ">"
                       : n.binary == Op::Le ? "<="
                                            : ">=";
      return pathComparison(path, op, v);
    }
    if (a.kind == Operand::Kind::Null) std::swap(a, b);
    if (b.kind == Operand::Kind::Null) {
      if (a.kind == Operand::Kind::Null) return eq ? QStringLiteral("1=1") : QStringLiteral("1=0");
      if (!eq && !ne) throw NotTranslatable(QStringLiteral("ordering against nil"));
      if (a.kind == Operand::Kind::Value)
        return (a.value.isValid() != eq) ? QStringLiteral("1=1") : QStringLiteral("1=0");
      // A link of -1 is no link, as when reading.
      const bool link = a.member && a.member->isRole();
      if (eq)
        return link ? QStringLiteral("(%1 IS NULL OR %1 <= 0)").arg(a.sql)
                    : QStringLiteral("%1 IS NULL").arg(a.sql);
      return link ? QStringLiteral("(%1 > 0)").arg(a.sql) : QStringLiteral("%1 IS NOT NULL").arg(a.sql);
    }
    if ((a.text || b.text) && !eq && !ne)
      throw NotTranslatable(QStringLiteral("text order depends on the collation"));
    if (a.kind == Operand::Kind::Value && b.kind == Operand::Kind::Value)
      throw NotTranslatable(QStringLiteral("constant comparison"));
    // Values of another kind than the column never match in memory; SQL
    // would convert them, so such texts stay in memory.
    if (!sameKind(a, b) || !sameKind(b, a))
      throw NotTranslatable(QStringLiteral("comparison of different kinds"));
    const char* op = eq                   ? "="
                     : ne                 ? "<>"
                     : n.binary == Op::Lt ? "<"
                     : n.binary == Op::Gt ? ">"
                     : n.binary == Op::Le ? "<="
                                          : ">=";
    const QString l = sqlOf(a), r = sqlOf(b);
    QString s = QStringLiteral("%1 %2 %3").arg(l, QLatin1String(op), r);
    if (ne) {
      // A null member differs from every value in memory.
      QStringList nulls;
      if (a.kind == Operand::Kind::Column) nulls << QStringLiteral("%1 IS NULL").arg(a.sql);
      if (b.kind == Operand::Kind::Column) nulls << QStringLiteral("%1 IS NULL").arg(b.sql);
      s = QStringLiteral("(%1 OR %2)").arg(s, nulls.join(QStringLiteral(" OR ")));
    }
    return s;
  }

  QString like(const SyntaxNode& n) {
    Operand s = operand(*n.receiver);
    Operand p = operand(*n.args[0]);
    if (!s.text || p.kind == Operand::Kind::Null) throw NotTranslatable(QStringLiteral("LIKE needs texts"));
    // A path names a column of another table; only comparisons join it in.
    if (s.kind == Operand::Kind::Path || p.kind == Operand::Kind::Path)
      throw NotTranslatable(QStringLiteral("LIKE through a link"));
    const QString l = sqlOf(s);
    return likeIgnoringCase(mapper_, l, sqlOf(p));
  }

  const PersistenceMapper& mapper_;
  const ClassInfo& cls_;
  const ocl::Variables* vars_;
};

void collectExtents(const ModelInfo& model, const SyntaxNode& n, std::vector<const ClassInfo*>& out) {
  if (const ClassInfo* c = extentClass(model, n)) out.push_back(c);
  if (n.receiver) collectExtents(model, *n.receiver, out);
  for (const auto& a : n.args) collectExtents(model, *a, out);
}

}  // namespace

QString likeIgnoringCase(const PersistenceMapper& mapper, const QString& text, const QString& pattern) {
  if (!mapper.dialect().foldsCyrillic)
    throw NotTranslatable(QStringLiteral("case-insensitive LIKE folds Latin only here"));
  const QString value = QStringLiteral("COALESCE(%1,'')").arg(text);
  // No escape character, as in memory. SQLite's LIKE folds Latin only: both
  // sides go through the program's UPPER.
  if (mapper.dialect().postgres) return QStringLiteral("%1 ILIKE %2 ESCAPE ''").arg(value, pattern);
  return QStringLiteral("UPPER(%1) LIKE UPPER(%2)").arg(value, pattern);
}

SqlSelect translateSelect(const PersistenceMapper& mapper, const SyntaxNode& node,
                          const ocl::Variables* variables) {
  const ModelInfo& model = mapper.system().model();
  SqlSelect out;
  if (const ClassInfo* c = extentClass(model, node)) {
    out.cls = c;
    out.where = QStringLiteral("1=1");
    return out;
  }
  if (!isSelectOverExtent(model, node)) throw NotTranslatable(QStringLiteral("not a select over an extent"));
  out.cls = extentClass(model, *node.receiver);
  Translator t(mapper, *out.cls, variables);
  out.where = t.condition(*node.args[0]);
  out.values = t.values;
  return out;
}

ocl::Element evaluateQuery(PersistenceMapper& mapper, QStringView text, const ocl::Variables* variables,
                           EvalMode mode, bool* inDatabase) {
  if (inDatabase) *inDatabase = false;
  ObjectSystem& system = mapper.system();
  const ModelInfo& model = system.model();
  std::unique_ptr<SyntaxNode> root = ocl::parse(text);

  if (mode != EvalMode::Memory) {
    // The innermost receiver chain: find the extent or select it starts from.
    SyntaxNode* parent = nullptr;
    SyntaxNode* n = root.get();
    while (n && !extentClass(model, *n) && !isSelectOverExtent(model, *n) &&
           (n->kind == K::Dot || n->kind == K::Arrow) && n->receiver) {
      parent = n;
      n = n->receiver.get();
    }
    try {
      if (!n || (!extentClass(model, *n) && !isSelectOverExtent(model, *n)))
        throw NotTranslatable(QStringLiteral("not a select over an extent"));
      const SqlSelect sel = translateSelect(mapper, *n, variables);
      std::vector<BusinessObject*> found = mapper.selectWhere(*sel.cls, sel.where, sel.values);
      if (inDatabase) *inDatabase = true;
      ocl::Element list = ocl::Element::fromObjects(std::move(found), sel.cls);
      if (!parent) return list;
      // The rest of the text runs in memory on the rows found.
      auto self = std::make_unique<SyntaxNode>();
      self->kind = K::Self;
      parent->receiver = std::move(self);
      // Extents the rest names (a union with another class) are read
      // whole: memory alone holds only what was loaded.
      std::vector<const ClassInfo*> more;
      collectExtents(model, *root, more);
      for (const ClassInfo* c : more) mapper.loadExtent(*c);
      return ocl::evaluateOnList(system, list, ocl::dump(*root), variables);
    } catch (const NotTranslatable&) {
      if (mode == EvalMode::DatabaseOnly) throw;
    }
  }
  std::vector<const ClassInfo*> extents;
  collectExtents(model, *root, extents);
  for (const ClassInfo* c : extents) mapper.loadExtent(*c);
  return ocl::evaluate(system, nullptr, text, variables);
}

}  // namespace bo
