// The fund files under "<home>\basedata\fund" (records: data/FundRecords.h): their names, the write that
// leaves a table's file alone when it holds the same records, and the changes of the holding statistics.
//
// Files are written in place from offset 0 and never shortened: a shorter table leaves the old tail after its
// records, which every reader ignores (it stops at recordCount).
#pragma once

#include <string>

#include "data/FundRecords.h"

namespace sifterra {

// "<home>\basedata\fund\<fileName>" with its ASCII letters lowered.
std::string FundFilePath(const char* home, const char* fileName);

// Writes the title file (kind 1, zero keys, no name index) of count records of recordSize bytes, unless it
// holds the same count of records of that size under the title mark and each new record equals one stored
// record byte for byte (in any order); an answer without records is always written.  The file is written beside
// and renamed over the stored one, so one that could not be written (false) is left as it was.
bool WriteTableUnlessSame(const char* path, const char* records, int count, int recordSize);
// Writes the title file whatever it holds, in the same way; false when it could not be written.
bool WriteTable(const char* path, const char* records, int count, int recordSize);

// Fills each record's change against its comparison record: the first record after it of the same object
// type and id with another report date.  A record without one keeps zeros; a comparison value sum of 0
// leaves the per cent at 0.
void FillHoldingChanges(HoldingStatistics* records, int count);

}  // namespace sifterra
