#include "platform/objsys/Undo.h"

#include "platform/objsys/Internal.h"
#include "platform/objsys/ObjectSystem.h"

namespace bo {

void UndoHandler::setCheckPoint(const QString& name) {
  Block b;
  b.name = name;
  b.serial = ++serialCounter_;
  blocks_.push_back(std::move(b));
  blockSerial_ = blocks_.back().serial;
}

quint32 UndoHandler::currentBlock() const {
  if (!transactions_.empty()) return transactions_.back().serial;
  return blockSerial_;
}

void UndoHandler::record(Record r) {
  if (suspended_) return;
  if (!transactions_.empty()) {
    txRecords_.push_back(std::move(r));
    return;
  }
  if (!enabled_) return;
  if (blocks_.empty()) setCheckPoint(QString());
  blocks_.back().records.push_back(std::move(r));
}

QStringList UndoHandler::blockNames() const {
  QStringList out;
  for (const Block& b : blocks_) out << b.name;
  return out;
}

bool UndoHandler::undoLatest() {
  if (blocks_.empty()) return false;
  Block b = std::move(blocks_.back());
  blocks_.pop_back();
  blockSerial_ = blocks_.empty() ? 0 : blocks_.back().serial;
  undoRecords(b.records, 0);
  return true;
}

void UndoHandler::clearAllBlocks() {
  blocks_.clear();
  blockSerial_ = 0;
}

void UndoHandler::startTransaction() { transactions_.push_back({txRecords_.size(), ++serialCounter_}); }

void UndoHandler::commitTransaction() {
  if (transactions_.empty()) return;
  transactions_.pop_back();
  if (!transactions_.empty()) return;  // the outer transaction keeps them
  std::vector<Record> recs;
  recs.swap(txRecords_);
  if (!enabled_ || recs.empty()) return;
  if (blocks_.empty()) setCheckPoint(QString());
  auto& dst = blocks_.back().records;
  dst.insert(dst.end(), std::make_move_iterator(recs.begin()), std::make_move_iterator(recs.end()));
}

void UndoHandler::rollbackTransaction() {
  if (transactions_.empty()) return;
  const size_t from = transactions_.back().start;
  transactions_.pop_back();
  undoRecords(txRecords_, from);
  txRecords_.resize(from);
}

void UndoHandler::undoRecords(std::vector<Record>& records, size_t downTo) {
  ++suspended_;
  try {
    for (size_t i = records.size(); i-- > downTo;) {
      Record& r = records[i];
      BusinessObject* o = r.object;
      switch (r.kind) {
        case Record::Kind::Value:
          system_.memberChanging(o, *o->classInfo().members[r.member]);
          o->store(r.member, std::move(r.old));
          system_.markDirty(o);
          system_.notifyMember(o, r.member);
          break;
        case Record::Kind::Link: {
          const MemberInfo& m = *o->classInfo().members[r.member];
          LinkManager::rawUnlinkPair(o, m, r.other);
          if (m.storage == Storage::Stored) {
            system_.markDirty(o);
            system_.markDirty(r.other);
          }
          break;
        }
        case Record::Kind::Unlink: {
          const MemberInfo& m = *o->classInfo().members[r.member];
          LinkManager::rawLinkPair(o, m, r.other, r.posA, r.posB, r.linkObject);
          LinkManager::notifyPair(o, m, r.other, r.linkObject);
          if (m.storage == Storage::Stored) {
            system_.markDirty(o);
            system_.markDirty(r.other);
          }
          break;
        }
        case Record::Kind::Create:
          LinkManager::rawClearAll(o);
          system_.killObject(o);
          break;
        case Record::Kind::Delete:
          system_.reviveObject(o, BusinessObject::State(r.old.toInt()));
          break;
      }
    }
  } catch (...) {
    --suspended_;
    throw;
  }
  --suspended_;
}

}  // namespace bo
