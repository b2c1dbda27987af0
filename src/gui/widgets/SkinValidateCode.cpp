// Verification-code picture: code generation, the check and the drawing of the picture.
#include "gui/widgets/SkinValidateCode.h"

#include <QPainter>

CSkinValidateCode::CSkinValidateCode(QWidget* parent)
    : QWidget(parent), m_random(QRandomGenerator::securelySeeded()) {
    m_font.setFamily(QString::fromUtf8("微软雅黑"));
    m_font.setStyleHint(QFont::SansSerif);
    m_font.setPixelSize(18);
    m_font.setWeight(QFont::DemiBold); // 600
    m_font.setItalic(true);
    m_font.setStyleStrategy(QFont::PreferAntialias);
}

CSkinValidateCode::~CSkinValidateCode() = default;

void CSkinValidateCode::GenerateCode() {
    for (QChar& c : m_code)
        c = QLatin1Char(kAlphabet[m_random.bounded(kAlphabetSize)]);
    m_bCodePresent = true;
    DrawCode(m_picture, width(), height());
    repaint();
}

bool CSkinValidateCode::CheckCode(const QString& text) const {
    if (!m_bCodePresent || text.size() != kCodeLength)
        return false;
    for (int i = 0; i < kCodeLength; ++i) {
        if (text.at(i).toUpper() != m_code[static_cast<size_t>(i)].toUpper())
            return false;
    }
    return true;
}

QString CSkinValidateCode::GetCode() const {
    if (!m_bCodePresent)
        return {};
    return QString(m_code.data(), kCodeLength);
}

void CSkinValidateCode::DrawCode(QImage& picture, int w, int h) {
    if (w < 1 || h < 1) {
        picture = QImage();
        return;
    }
    picture = QImage(w, h, QImage::Format_RGB32);
    const QColor background = QColor::fromRgb(kBackground);
    // The frame has the background's colour, so one fill draws background and frame.
    picture.fill(background);

    // Noise on every odd pixel inside the frame; each part is 0 to 254.
    for (int x = 1; x < w - 1; x += 2) {
        for (int y = 1; y < h - 1; y += 2) {
            const int r = static_cast<int>(m_random.bounded(255));
            const int g = static_cast<int>(m_random.bounded(255));
            const int b = static_cast<int>(m_random.bounded(255));
            picture.setPixel(x, y, qRgb(r, g, b));
        }
    }

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor::fromRgb(kTextColor));
    painter.setFont(m_font);
    // Four cells of equal width; pixels right of the last cell keep only noise and background.
    const int cell = w / kCodeLength;
    for (int i = 0; i < kCodeLength; ++i)
        painter.drawText(QRect(i * cell, 0, cell, h), Qt::AlignCenter | Qt::TextSingleLine,
                         QString(m_code[static_cast<size_t>(i)]));
}

void CSkinValidateCode::paintEvent(QPaintEvent*) {
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QRect(0, 0, width(), height()), m_picture);
}

void CSkinValidateCode::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_bCodePresent) {
        DrawCode(m_picture, width(), height());
        repaint();
    }
}
