// Painting a whole tracing: the contours that the view's filters let through with their outlines,
// tooth pictures and point markers, and the occlusal line of the tracing's own teeth.
#pragma once

class CurvedObjectInfo;
class QPainter;

// What the view shows of a tracing.
struct tracing_draw_options {
    int measureMode = 1;             // a contour is drawn when its modeMask holds every bit of it
    int shownGroups = 31;            // TracingGroup bits; 16 also shows the construction lines
    int methodType = 0x7FFFFF;       // CephMethodType of the view's method, for the reference lines
    bool showContours = true;        // outlines of the contours
    bool editMode = false;           // markers are drawn in edit mode and always in Simple mode (2)
    bool showAssistantPoints = true; // markers of driven curve points
    bool pointMarkers = true;        // false: no markers at all, whatever the mode (lines and teeth)
    // A superimposition layer: every contour of the shown groups but those of Simple mode only,
    // whatever the method; markers only in edit mode.
    bool layerFilter = false;
    bool constructionLines = false; // with layerFilter: the teeth's occlusal construction lines
};

// Draws the tracing in image coordinates onto the painter's present transform; nothing when the
// tracing is not visible. Widths of 0 draw no outline or marker. The painter's state is kept.
void DrawTracing(QPainter& g, const CurvedObjectInfo& tracing, const tracing_draw_options& options);

// A tracing as a saved picture holds it: lines and teeth only, never point markers, whatever the
// view's mode or editing. Drawn from `copy`, a copy of the tracing brought to the picture's scale
// with its lines at lineWidth (the view keeps its own tracing at its zoom); the copy stays for
// what the picture draws over it. The options' filters (mode, groups, method, contours) hold.
void DrawTracingPicture(QPainter& g, const CurvedObjectInfo& tracing, double scale, int lineWidth,
                        tracing_draw_options options, CurvedObjectInfo& copy);
