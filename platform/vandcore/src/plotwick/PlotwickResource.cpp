/*
 * Makes a runtime-creatable recording resource under the name kZylPlotwickName, adding no
 * behaviour.
 */
#include "vandcore/PlotwickResource.h"

namespace vandcore {

IMPLEMENT_DYNCREATE(CPlotwickResource, CZylRecordingResource)

CPlotwickResource::CPlotwickResource() : CZylRecordingResource(kZylPlotwickName) {}

}  // namespace vandcore
