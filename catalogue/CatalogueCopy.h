#pragma once
// Copying a whole catalogue to another database, for instance a user's
// SQLite file or the shipped sample to a team's PostgreSQL server. The
// target gets the tables the mapper makes for the model, then every row of
// the source with its object and class numbers, in one transaction.
#include <QString>

namespace dbalias {
class AliasStore;
}

namespace catalogue {

struct CopyResult {
  qint64 objects = 0;  // rows of the object register copied
  int tables = 0;      // tables of classes copied
};

// `from` and `to` are alias names of `store`, or paths of SQLite files (a
// text with a "/"). Throws veltrano::Error, in the user's words, when the
// source holds no catalogue of the current structure, the target already
// holds a catalogue, or a step fails; the target is then left as it was.
CopyResult CopyCatalogue(const QString& from, const QString& to, const dbalias::AliasStore& store);

}  // namespace catalogue
