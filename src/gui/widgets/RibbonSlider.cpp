// The ribbon slider with its zoom buttons.
#include "gui/widgets/RibbonSlider.h"

#include <QAction>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

// The command is kept as a plain pointer and read by every handler, so it has to stay alive as
// long as the slider.
CRibbonSlider::CRibbonSlider(QAction* command, int width, QWidget* parent)
    : QWidget(parent), m_command(command), m_slider(new QSlider(Qt::Horizontal, this)),
      m_zoomOut(new QToolButton(this)), m_zoomIn(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_zoomOut->setText(QStringLiteral("-"));
    m_zoomIn->setText(QStringLiteral("+"));
    // Neither the zoom buttons nor the slider take focus, so clicking them leaves the keyboard
    // focus where it was.
    for (QToolButton* button : {m_zoomOut, m_zoomIn}) {
        button->setAutoRaise(true);
        button->setFixedSize(16, 16);
        button->setFocusPolicy(Qt::NoFocus);
    }
    m_slider->setFixedWidth(width);
    m_slider->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_zoomOut);
    layout->addWidget(m_slider);
    layout->addWidget(m_zoomIn);
    // The slider takes the command's object name, so a lookup by that name finds the slider.
    setObjectName(command->objectName());

    connect(m_slider, &QSlider::valueChanged, this, &CRibbonSlider::OnUserMove);
    connect(m_slider, &QSlider::sliderReleased, this, &CRibbonSlider::OnReleased);
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { Step(-1); });
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { Step(1); });
    // From here on the enabled state follows the command; the direct call below applies the state
    // the command already has.
    connect(command, &QAction::changed, this, &CRibbonSlider::SyncWithCommand);
    SyncWithCommand();
}

int CRibbonSlider::GetID() const {
    return m_command->data().toInt();
}

void CRibbonSlider::SetRange(int min, int max) {
    // setRange may pull the value into the new range and emit valueChanged; the blocker keeps that
    // from counting as a user move and triggering the command.
    const QSignalBlocker block(m_slider);
    m_slider->setRange(min, max);
}

int CRibbonSlider::GetRangeMin() const {
    return m_slider->minimum();
}

int CRibbonSlider::GetRangeMax() const {
    return m_slider->maximum();
}

void CRibbonSlider::SetPos(int pos) {
    // Blocked for the same reason: a position set by code must trigger nothing.
    const QSignalBlocker block(m_slider);
    m_slider->setValue(pos);
    update();
}

int CRibbonSlider::GetPos() const {
    return m_slider->value();
}

bool CRibbonSlider::IsDragged() const {
    return m_slider->isSliderDown();
}

void CRibbonSlider::OnUserMove(int pos) {
    // While the handle is held, each move triggers the command and is noted, so the release
    // triggers it once more; moves by keyboard, groove click or zoom button trigger only here.
    if (m_slider->isSliderDown())
        m_movedWhileDragged = true;
    emit PosChangedByUser(pos);
    m_command->trigger();
}

void CRibbonSlider::OnReleased() {
    // A click on the handle that moved nothing stays without effect.
    if (!m_movedWhileDragged)
        return;
    m_movedWhileDragged = false;
    m_command->trigger();
}

void CRibbonSlider::Step(int direction) {
    // setValue clamps to the range and emits valueChanged only on a real change, so a step
    // triggers the command through OnUserMove and a step past an end does nothing. With increment
    // 10 at 95 of 0..100, zoom in gives 100.
    m_slider->setValue(m_slider->value() + direction * m_zoomIncrement);
}

void CRibbonSlider::SyncWithCommand() {
    const bool enabled = m_command->isEnabled();
    m_slider->setEnabled(enabled);
    m_zoomOut->setEnabled(enabled);
    m_zoomIn->setEnabled(enabled);
}
