// A canvas that records every drawing call, for tests of the result layouts. Text widths are
// the character count times a fixed advance per unit of font size, so layouts are predictable.
#pragma once

#include "core/report/ReportCanvas.h"

#include <QString>

#include <vector>

struct recorded_call {
    enum Kind { Font, Text, Line } kind = Text;
    QString text; // Text: the text; Font: the family
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double size = 0; // Font: the size; Text: the font size in force; Line: the width
    CColorRef colour;
};

class CRecordingCanvas : public IReportCanvas {
public:
    // The advance of one character per unit of font size (Courier's is 0.6).
    explicit CRecordingCanvas(double advance = 0.6) : m_advance(advance) {}

    void SetFont(const QString& family, double size) override {
        m_size = size;
        calls.push_back({recorded_call::Font, family, 0, 0, 0, 0, size, {}});
    }
    double TextWidth(const QString& text) override { return text.size() * m_advance * m_size; }
    void DrawText(double x, double y, const QString& text, CColorRef colour) override {
        calls.push_back({recorded_call::Text, text, x, y, 0, 0, m_size, colour});
    }
    void DrawLine(double x1, double y1, double x2, double y2, CColorRef colour, double width) override {
        calls.push_back({recorded_call::Line, {}, x1, y1, x2, y2, width, colour});
    }

    std::vector<recorded_call> Texts() const { return Of(recorded_call::Text); }
    std::vector<recorded_call> Lines() const { return Of(recorded_call::Line); }
    // The first text call with exactly that text; null when there is none.
    const recorded_call* FindText(const QString& text) const {
        for (const recorded_call& c : calls)
            if (c.kind == recorded_call::Text && c.text == text)
                return &c;
        return nullptr;
    }

    std::vector<recorded_call> calls;

private:
    std::vector<recorded_call> Of(recorded_call::Kind kind) const {
        std::vector<recorded_call> out;
        for (const recorded_call& c : calls)
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }

    double m_advance;
    double m_size = 0;
};
