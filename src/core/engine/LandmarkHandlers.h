// The landmark handlers that build more than the landmark itself: reference lines, the outlines of
// the skull, mandible and soft-tissue profile, and the fitted tooth templates. Each one replaces
// what an earlier placement of its landmark built in the same mode, then adds the landmark (as the
// default handler does) and what it completes. 1 when placed, 0 without a tracing, a row or a
// usable position.
#pragma once

#include "core/engine/CephCatalogue.h"

// Reference lines.
int APointHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                  const ceph_point_def* row);
int PogonionHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                    const ceph_point_def* row);
int GonionHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                  const ceph_point_def* row);
int GonionPrimeHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                       const ceph_point_def* row);

// Cranial base, orbit and upper face.
int OrbitaleFullHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                        const ceph_point_def* row);
int OrbitaleSimpleHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                          const ceph_point_def* row);
int PnsHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
               const ceph_point_def* row);
int PtPointHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                   const ceph_point_def* row);
int BridgeOfNoseHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                        const ceph_point_def* row);

// Mandible and lower soft-tissue profile.
int ArticulareHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                      const ceph_point_def* row);
int CondylionHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                     const ceph_point_def* row);
int L1LingualBorderHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                           const ceph_point_def* row);
int ThroatPointHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                       const ceph_point_def* row);

// Sella, maxilla, zygomatic crest and upper soft-tissue profile.
int SellaFullHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                     const ceph_point_def* row);
int SellaSimpleHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                       const ceph_point_def* row);
int U1LingualBorderHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                           const ceph_point_def* row);
int StomionSuperiusHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                           const ceph_point_def* row);
int ZygomaticCrestHandler(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                          const ceph_point_def* row);

// Tooth templates fitted on the three landmarks of a tooth.
int ToothHandlerU6(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                   const ceph_point_def* row);
int ToothHandlerL6(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                   const ceph_point_def* row);
int ToothHandlerU1(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                   const ceph_point_def* row);
int ToothHandlerL1(CCephEngine& engine, digital_draw_setting* setting, CZevraPoint placed,
                   const ceph_point_def* row);
// The handler of the tooth whose template in the tracing, counting in `mode`, holds landmark
// `index`: placing any of its three landmarks again refits that template. Null when the landmark
// belongs to no tooth or the tracing holds no such template.
PointHandlerFn ToothRefitHandler(const CurvedObjectInfo& tracing, int index, int mode);
