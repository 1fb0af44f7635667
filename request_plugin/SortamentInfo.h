#pragma once
// The "SortamentInfo" service: the sortaments of a material, the size
// definitions of a sortament, the values a size definition takes; and the
// result texts it shares with the restrictive list.
#include <QString>

#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/pellund/PellundC.h"
#include "request_plugin/MClasses.h"

namespace brellin {

// "0^Material:<id>", "0^MaterialGroup:<id>", "0;Material:<id>^Sortament:<id>"
// (with the material given); empty for any other object.
QString LocationOf(TBusinessClassesRoot* object, TMaterial* material = nullptr);
// The material-sortament link of the pair: the one at the sortament's place
// in the material's sortaments; null when the material has no such sortament.
TSortamentMaterial* SortamentMaterialOf(TMaterial* material, TSortament* sortament);
// The text of a size value by its form, with a decimal point.
QString FormatSizeValue(TPropValueNumeric* value);

// Answers the request from the catalogue the mapper reads. Throws what
// reading throws; the caller reports it.
void AnswerSortamentInfo(PellundRequest* request, PellundResponse* response, bo::PersistenceMapper& mapper);

}  // namespace brellin
