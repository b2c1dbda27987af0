// The order in which a method asks for its landmarks: a landmark's handler builds from the
// landmarks of its dependency set, so they have to be on the tracing before it is placed.
#pragma once

#include "core/engine/CephCatalogue.h"

#include <vector>

// The points in a stable topological order: each landmark after the members of its dependency
// set that are in the list, otherwise as given. Only landmarks with a handler of their own count,
// for only those read other landmarks (a tooth template's landmarks name each other in their
// sets). Landmarks that still read each other in a ring keep the given order among themselves.
std::vector<ceph_method_point> OrderByHandlerDependencies(const CCephEngine& engine,
                                                          const std::vector<ceph_method_point>& points);
