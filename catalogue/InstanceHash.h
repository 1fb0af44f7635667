#pragma once
// The hash of a sortament instance: a CRC-64 over its sortament, material,
// typo-size, status and the property values its designation shows, by which
// equal instances are found.
#include <QString>

class TBusinessClassesRoot;
class TPropValue;
class TSortamentEx;
class TTypoSizeValue;

namespace bo {
class PersistenceMapper;
}

namespace catalogue {

// HashCode of an instance whose hash was never computed.
inline constexpr char kNoHashCode[] = "NOTHASHCODE";

// The hash text: the CRC-64 as a signed decimal number. Values enter in
// their basic units, so a display unit the user bound does not change it.
QString ComputeHashCode(TSortamentEx* instance);

// The text of a property value in basic units, as the hash takes it.
QString HashValueText(TPropValue* value);

// True when no saved instance has the instance's HashCode, or only the
// instance itself.
bool IsHashCodeUnique(bo::PersistenceMapper& mapper, TSortamentEx* instance);

// Computes and stores the hash of every instance of `object` still without
// one whose typo-size is the given one's.
void RecomputeHashCodes(TBusinessClassesRoot* object, TTypoSizeValue* typoSize);

}  // namespace catalogue
