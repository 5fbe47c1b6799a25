// The vendor chart "ZylPlotwick" as far as the workbench asks it: a recording stand-in (RecordingResource.h)
// whose every call is recorded and answered from the answer table.
//
// Threads: the host's user-interface thread, except ResourceData (any thread).
#pragma once

#include "vandcore/RecordingResource.h"

namespace vandcore {

inline constexpr char kZylPlotwickName[] = "ZylPlotwick";
constexpr int kZylPlotwickId = 103;

class CPlotwickResource : public CZylRecordingResource {
  DECLARE_DYNCREATE(CPlotwickResource)

 public:
  CPlotwickResource();
};

}  // namespace vandcore
