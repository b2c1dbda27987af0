// One layer of the superimposition view: the tracings of the progresses drawn over one reference
// region, with the tracing groups the region shows.
#pragma once

#include <list>

class CurvedObjectInfo;

struct superimpose_layer_def {
    bool visible = false;
    int groupMask = 0;
    std::list<CurvedObjectInfo*> pointSets; // owned by the view
};
