// A picture of a random four-character code on a noisy background, and the check of a typed text
// against it (case ignored). The code lives only in memory and in the picture.
#pragma once

#include <QFont>
#include <QImage>
#include <QRandomGenerator>
#include <QWidget>

#include <array>

class CSkinValidateCode : public QWidget {
    Q_OBJECT
public:
    // The characters a code is made of; S stands twice (and X never), so S comes up twice as often.
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWSYZ";
    static constexpr int kAlphabetSize = 36;
    static constexpr int kCodeLength = 4;
    // Colours of the background and frame, and of the code's characters.
    static constexpr QRgb kBackground = 0xFFD2D296; // RGB(210, 210, 150)
    static constexpr QRgb kTextColor = 0xFF007FA0;  // RGB(0, 127, 160)

    explicit CSkinValidateCode(QWidget* parent = nullptr);
    ~CSkinValidateCode() override;

    // Picks a new code, draws it at the size of the control and repaints at once.
    void GenerateCode();
    // True only for a text of exactly four characters equal to the code, case ignored; false for
    // every text while no code has been generated.
    bool CheckCode(const QString& text) const;
    // Draws the current code into `picture` at w x h pixels; an empty picture when either is below 1.
    void DrawCode(QImage& picture, int w, int h);

    // Makes the code and its noise repeatable (tests); otherwise they come from a securely seeded
    // generator.
    void SeedRandom(quint32 seed) { m_random.seed(seed); }
    bool HasCode() const { return m_bCodePresent; }
    QString GetCode() const;
    const QImage& GetPicture() const { return m_picture; }
    const QFont& GetCodeFont() const { return m_font; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_bCodePresent = false;
    std::array<QChar, kCodeLength> m_code{};
    QImage m_picture;
    QFont m_font;
    QRandomGenerator m_random;
};
