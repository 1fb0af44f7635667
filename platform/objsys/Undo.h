#pragma once
// Undo of changes made in memory: member writes, links, creations and
// deletions are recorded in named blocks; the latest block can be undone.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace bo {

class BusinessObject;
class ObjectSystem;

class UndoHandler {
 public:
  explicit UndoHandler(ObjectSystem& system) : system_(system) {}

  // Off: nothing is recorded (blocks already recorded stay).
  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }
  // Starts a new block named `name`; later changes go into it.
  void setCheckPoint(const QString& name);
  // Undoes the changes of the latest block, newest first, and drops it.
  // Returns false when there is no block.
  bool undoLatest();
  void clearAllBlocks();
  int blockCount() const { return int(blocks_.size()); }
  QStringList blockNames() const;
  bool canUndo() const { return !blocks_.empty(); }

  // In-memory transactions: a rollback undoes everything since the start.
  void startTransaction();
  void commitTransaction();
  void rollbackTransaction();
  bool inTransaction() const { return !transactions_.empty(); }

  // Recording, called by the object system.
  struct Record {
    enum class Kind : unsigned char { Value, Link, Unlink, Create, Delete } kind;
    BusinessObject* object = nullptr;  // a; or the created/deleted object
    int member = -1;                   // role of a / attribute
    BusinessObject* other = nullptr;   // b
    BusinessObject* linkObject = nullptr;
    int posA = -1, posB = -1;  // list positions before an unlink
    QVariant old;
  };
  bool recording() const { return (enabled_ || !transactions_.empty()) && suspended_ == 0; }
  // Serial of the block (or open transaction) now recording; an object
  // created in it needs no records of its own writes.
  quint32 currentBlock() const;
  void record(Record r);

 private:
  struct Block {
    QString name;
    quint32 serial = 0;
    std::vector<Record> records;
  };
  void undoRecords(std::vector<Record>& records, size_t downTo);

  ObjectSystem& system_;
  bool enabled_ = false;
  int suspended_ = 0;
  quint32 blockSerial_ = 0;
  std::vector<Block> blocks_;
  struct Transaction {
    size_t start;  // position in txRecords_
    quint32 serial;
  };
  quint32 serialCounter_ = 0;
  std::vector<Record> txRecords_;  // recorded while a transaction is open
  std::vector<Transaction> transactions_;
};

}  // namespace bo
